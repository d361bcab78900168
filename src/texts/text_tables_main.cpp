// Texts of the main window, the settings, connection, info,
// synchronisation and firmware pages.
// Every entry is fixed: code refers to the entries by number.
#include "texts/text_tables.h"

// Main window.
const TextTable<8> g_TextMain = {{{
    // English
    {
        "Close",                   // 0
        "Help  (F1)",              // 1
        "Axis State",              // 2
        "State",                   // 3
        "Encoder Pos",             // 4
        "Not connected.",          // 5
        "Re-Activate Amplifiers",  // 6
        "Cancel / do nothing",     // 7
    },
    // German
    {
        "Beenden",                      // 0
        "Hilfe  (F1)",                  // 1
        "Achs-Status",                  // 2
        "Status",                       // 3
        "Encoder Pos",                  // 4
        "Nicht verbunden.",             // 5
        "Endstufe wieder einschalten",  // 6
        "Abbruch / keine Aktion",       // 7
    },
    // French
    {
        "Quitter",                   // 0
        "Aide  (F1)",                // 1
        "État des Axes",             // 2
        "État",                      // 3
        "Pos Capteur",               // 4
        "Pas de connexion.",         // 5
        "Réactiver amplificateurs",  // 6
        "Annuler / faire rien",      // 7
    },
}}};

// Result words.
const TextTable<3> g_TextResult = {{{
    // English
    {
        "OK.",       // 0
        ">ERROR!<",  // 1
        ">NO ETS<",  // 2
    },
    // German
    {
        "OK.",         // 0
        ">FEHLER!<",   // 1
        ">Kein ETS<",  // 2
    },
    // French
    {
        "OK.",        // 0
        ">ERREUR!<",  // 1
        ">NO ETS<",   // 2
    },
}}};

// Page-tree captions.
const TextTable<78> g_TextTree = {{{
    // English
    {
        "Commands",               // 0
        "Manual Move",            // 1
        "Command Terminal",       // 2
        "Meander",                // 3
        "Position List",          // 4
        "Programmed Move",        // 5
        "I/O",                    // 6
        "I/O 1 Port",             // 7
        "Multi I/O Port",         // 8
        "Ovra Module",            // 9
        "Trigger",                // 10
        "Snapshot",               // 11
        "Setup",                  // 12
        "Axes",                   // 13
        "[1] X-Axis",             // 14
        "[2] Y-Axis",             // 15
        "[3] Z-Axis",             // 16
        "[4] A-Axis",             // 17
        "X Limit Switches",       // 18
        "Y Limit Switches",       // 19
        "Z Limit Switches",       // 20
        "A Limit Switches",       // 21
        "HDI Input Devices",      // 22
        "HDI Key Functions",      // 23
        "Encoder",                // 24
        "Closed Loop",            // 25
        "I/O Settings",           // 26
        "I/O 1 Port",             // 27
        "Multi I/O Port",         // 28
        "Ovra Module",            // 29
        "Ovra I/O",               // 30
        "Pallora",                // 31
        "ETS",                    // 32
        "ETS[0]",                 // 33
        "ETS[1]",                 // 34
        "ETS[2]",                 // 35
        "ETS[3]",                 // 36
        "ETS[0]-CAN Descriptor",  // 37
        "ETS[1]-CAN Descriptor",  // 38
        "ETS[2]-CAN Descriptor",  // 39
        "ETS[3]-CAN Descriptor",  // 40
        "ETS[0]-Additional",      // 41
        "ETS[1]-Additional",      // 42
        "ETS[2]-Additional",      // 43
        "ETS[3]-Additional",      // 44
        "ETS[0]-CorrData",        // 45
        "ETS[1]-CorrData",        // 46
        "ETS[2]-CorrData",        // 47
        "ETS[3]-CorrData",        // 48
        "ETS[0]-Piezo",           // 49
        "ETS[1]-Piezo",           // 50
        "ETS[2]-Piezo",           // 51
        "ETS[3]-Piezo",           // 52
        "Kelvane",                // 53
        "Program Settings",       // 54
        "PC Function Keys",       // 55
        "F-2",                    // 56
        "F-3",                    // 57
        "F-4",                    // 58
        "F-5",                    // 59
        "F-6",                    // 60
        "F-7",                    // 61
        "F-8",                    // 62
        "F-9",                    // 63
        "F-10",                   // 64
        "F-11",                   // 65
        "F-12",                   // 66
        "Synchronize Settings",   // 67
        "Firmware Update",        // 68
        "Position Correction",    // 69
        "Diagnosis",              // 70
        "HDI",                    // 71
        "Encoder",                // 72
        "Scope",                  // 73
        "EMI Measuring",          // 74
        "Connect",                // 75
        "Info",                   // 76
        "Absolute Encoder",       // 77
    },
    // German
    {
        "Kommandos",                // 0
        "Manuelles Fahren",         // 1
        "Befehlseingabe",           // 2
        "Mäander",                  // 3
        "Positions-Liste",          // 4
        "Makro Programm",           // 5
        "I/O",                      // 6
        "I/O 1 Schnittstelle",      // 7
        "Multi I/O Schnittstelle",  // 8
        "Ovra Modul",               // 9
        "Trigger",                  // 10
        "Snapshot",                 // 11
        "Einstellungen",            // 12
        "Achsen",                   // 13
        "[1] X-Achse",              // 14
        "[2] Y-Achse",              // 15
        "[3] Z-Achse",              // 16
        "[4] A-Achse",              // 17
        "X-Endschalter",            // 18
        "Y-Endschalter",            // 19
        "Z-Endschalter",            // 20
        "A-Endschalter",            // 21
        "HDI Geräte",               // 22
        "HDI Tastenfunktion",       // 23
        "Encoder",                  // 24
        "Closed Loop",              // 25
        "I/O Einstellungen",        // 26
        "I/O 1 Schnittstelle",      // 27
        "Multi I/O Schnittstelle",  // 28
        "Ovra Modul",               // 29
        "Ovra I/O",                 // 30
        "Pallora",                  // 31
        "ETS",                      // 32
        "ETS[0]",                   // 33
        "ETS[1]",                   // 34
        "ETS[2]",                   // 35
        "ETS[3]",                   // 36
        "ETS[0]-CAN Descriptor",    // 37
        "ETS[1]-CAN Descriptor",    // 38
        "ETS[2]-CAN Descriptor",    // 39
        "ETS[3]-CAN Descriptor",    // 40
        "ETS[0]-Erweitert",         // 41
        "ETS[1]-Erweitert",         // 42
        "ETS[2]-Erweitert",         // 43
        "ETS[3]-Erweitert",         // 44
        "ETS[0]-Korrektur",         // 45
        "ETS[1]-Korrektur",         // 46
        "ETS[2]-Korrektur",         // 47
        "ETS[3]-Korrektur",         // 48
        "ETS[0]-Piezo",             // 49
        "ETS[1]-Piezo",             // 50
        "ETS[2]-Piezo",             // 51
        "ETS[3]-Piezo",             // 52
        "Kelvane",                  // 53
        "Programm-Einstellungen",   // 54
        "PC Funktionstasten",       // 55
        "F-2",                      // 56
        "F-3",                      // 57
        "F-4",                      // 58
        "F-5",                      // 59
        "F-6",                      // 60
        "F-7",                      // 61
        "F-8",                      // 62
        "F-9",                      // 63
        "F-10",                     // 64
        "F-11",                     // 65
        "F-12",                     // 66
        "Daten synchronisieren",    // 67
        "Firmware Update",          // 68
        "Positionskorrektur",       // 69
        "Diagnose",                 // 70
        "HDI",                      // 71
        "Encoder",                  // 72
        "Oszi",                     // 73
        "EMV Messung",              // 74
        "Verbinden",                // 75
        "Info",                     // 76
        "Absolut-Encoder",          // 77
    },
    // French
    {
        "Commande",                     // 0
        "Déplacer manuelle",            // 1
        "Entrée des commandes",         // 2
        "Méandre ",                     // 3
        "Tableau des positions",        // 4
        "Exécuter un programme",        // 5
        "Entrée/Sortie",                // 6
        "I/O 1 Interface",              // 7
        "Multi I/O Interface",          // 8
        "Ovra Module",                  // 9
        "Trigger",                      // 10
        "Snapshot",                     // 11
        "Paramètres",                   // 12
        "Axes",                         // 13
        "[1] Axe des X",                // 14
        "[2] Axe des Y",                // 15
        "[3] Axe des Z",                // 16
        "[4] Axe des A",                // 17
        "Interrupteur X",               // 18
        "Interrupteur Y",               // 19
        "Interrupteur Z",               // 20
        "Interrupteur A",               // 21
        "HDI Manette",                  // 22
        "HDI fonction de la touche",    // 23
        "Capteur",                      // 24
        "Closed Loop",                  // 25
        "I/O Settings",                 // 26
        "I/O 1 Interface",              // 27
        "Multi I/O Interface",          // 28
        "Ovra Module",                  // 29
        "Ovra I/O",                     // 30
        "Pallora",                      // 31
        "ETS",                          // 32
        "ETS[0]",                       // 33
        "ETS[1]",                       // 34
        "ETS[2]",                       // 35
        "ETS[3]",                       // 36
        "ETS[0]-CAN Descriptor",        // 37
        "ETS[1]-CAN Descriptor",        // 38
        "ETS[2]-CAN Descriptor",        // 39
        "ETS[3]-CAN Descriptor",        // 40
        "ETS[0]-Aditionel",             // 41
        "ETS[1]-Aditionel",             // 42
        "ETS[2]-Aditionel",             // 43
        "ETS[3]-Aditionel",             // 44
        "ETS[0]-CorrData",              // 45
        "ETS[1]-CorrData",              // 46
        "ETS[2]-CorrData",              // 47
        "ETS[3]-CorrData",              // 48
        "ETS[0]-Piezo",                 // 49
        "ETS[1]-Piezo",                 // 50
        "ETS[2]-Piezo",                 // 51
        "ETS[3]-Piezo",                 // 52
        "Kelvane",                      // 53
        "Paramètres du logiciel",       // 54
        "PC Touches de fonction",       // 55
        "F-2",                          // 56
        "F-3",                          // 57
        "F-4",                          // 58
        "F-5",                          // 59
        "F-6",                          // 60
        "F-7",                          // 61
        "F-8",                          // 62
        "F-9",                          // 63
        "F-10",                         // 64
        "F-11",                         // 65
        "F-12",                         // 66
        "Synchronisation des données",  // 67
        "Mise à jour du firmware",      // 68
        "Position Correction",          // 69
        "Diagnose",                     // 70
        "HDI",                          // 71
        "Capteur",                      // 72
        "Moniteur",                     // 73
        "EMI Measuring",                // 74
        "Connecter le contrôleur",      // 75
        "Info",                         // 76
        "Capteur absolu",               // 77
    },
}}};

// Position unit names.
const TextTable<11> g_TextUnits = {{{
    // English
    {
        "µsteps",  // 0
        "µm",      // 1
        "mm",      // 2
        "deg",     // 3
        "rev",     // 4
        "cm",      // 5
        "m",       // 6
        "\"",      // 7
        "mil",     // 8
        "mm",      // 9
        "µm",      // 10
    },
    // German
    {
        "µsteps",  // 0
        "µm",      // 1
        "mm",      // 2
        "Grad",    // 3
        "U",       // 4
        "cm",      // 5
        "m",       // 6
        "\"",      // 7
        "mil",     // 8
        "mm",      // 9
        "µm",      // 10
    },
    // French
    {
        "µsteps",  // 0
        "µm",      // 1
        "mm",      // 2
        "deg",     // 3
        "rev",     // 4
        "cm",      // 5
        "m",       // 6
        "\"",      // 7
        "mil",     // 8
        "mm",      // 9
        "µm",      // 10
    },
}}};

// Connect page.
const TextTable<26> g_TextConnect = {{{
    // English
    {
        "Serial Port or IP address",                                                    // 0
        "Baudrate",                                                                     // 1
        "Connect",                                                                      // 2
        "Baud Auto Detect",                                                             // 3
        "Disconnect",                                                                   // 4
        "Please close and restart Kelvane.\n\n(A previous communication is pending).",  // 5
        "Program Start Options",                                                        // 6
        "Automatically connect at program start",                                       // 7
        "Show protocol window",                                                         // 8
        "Scan for ETS when connecting",                                                 // 9
        "Read setup from controller",                                                   // 10
        "Send setup to controller",                                                     // 11
        "\"Morva_DLL.dll\" file not found.\n\nMake sure that the DLL file is in the program's "
        "directory.\n",                                                               // 12
        "\"Morva_DLL.dll\" file invalid.\n\nError while importing DLL functions.\n",  // 13
        "Invalid COM Port Name.\n\nPort could not be opened.\n",                      // 14
        "Invalid COM Port Number.\n\nPort could not be opened.\n",                    // 15
        "Connecting failed.\n\nPossible cause:\n-------------------------\n- Wrong COM port selected\n- "
        "Wrong Baudrate selected\n- Controller may be switched off\n- COM port is used by another "
        "application\n\n",                                             // 16
        "Connecting failed:\n\nQuira interpreter not supported.\n\n",  // 17
        "Quira Instruction Set active!\n\nKelvane only supports the Native Instruction Set.\n\n\nDo you "
        "want to switch to Native Mode?",  // 18
        "Please remember to switch the Instruction Set back to Quira mode\n\nYou will be asked to "
        "automatically switch back when closing Kelvane.\n\nIf not, please switch back by sending the "
        "\"!ipreter 2\" and in addition optional \"save\" instruction.",  // 19
        "Instruction Set will be switched back to Quira mode.",           // 20
        "Instruction Set successfully switched back to Quira mode.",      // 21
        "Instruction Set was NOT switched back to Quira mode!",           // 22
        "It is not possible to verify, if the Instruction Set was successfully switched back to Quira "
        "mode or not.",   // 23
        "Offline Mode.",  // 24
        "You changed the instruction set yourself during this session (\"ipreter\" "
        "instruction).\n\nShould Kelvane restore and save the ORIGINAL instruction set (Quira) "
        "anyway?\n\nNo = your own setting is kept.",  // 25
    },
    // German
    {
        "Schnittstelle oder IP-Adresse",  // 0
        "Baud Rate",                      // 1
        "Verbinden",                      // 2
        "Baud Rate Erkennung",            // 3
        "Trennen",                        // 4
        "Bitte Kelvane schließen und neu starten.\n\n(Eine vorherige Kommunikation wurde nicht korrekt "
        "beendet).",                              // 5
        "Programmstart Optionen",                 // 6
        "Bei Start automatisch verbinden",        // 7
        "Protokollfenster anzeigen",              // 8
        "Beim Verbinden nach ETS suchen",         // 9
        "Einstellungen aus Steuerung auslesen",   // 10
        "Einstellungen in Steuerung übertragen",  // 11
        "\"Morva_DLL.dll\" Datei nicht gefunden.\n\nBitte stellen Sie sicher, dass sich die DLL im "
        "Programmverzeichnis befindet.\n",                                                  // 12
        "\"Morva_DLL.dll\" Dateifehler.\n\nFehler beim Importieren der DLL Funktionen.\n",  // 13
        "Ungültiger COM Port Name.\n\nPort konnte nicht geöffnet werden.\n",                // 14
        "Ungültiger COM Port Nummer.\n\nPort konnte nicht geöffnet werden.\n",              // 15
        "Verbinden fehlgeschlagen.\n\nMögliche Ursache:\n----------------------------\n- Falsche COM "
        "Schnittstelle gewählt\n- Falsche Baudrate gewählt\n- Steuerung ist ausgeschaltet\n- COM "
        "Schnittstelle wird von einem anderen Programm verwendet\n\n",                 // 16
        "Verbinden fehlgeschlagen:\n\nQuira Interpreter wird nicht unterstützt.\n\n",  // 17
        "Quira Befehlssatz aktiv!\n\nKelvane unterstützt nur Native Befehle.\n\n\nMöchten Sie in den "
        "Native Befehlssatz umschalten?",  // 18
        "Sie müssen den Befehlssatz später wieder auf Quira zurücksetzen!\n\nSie werden hierzu beim "
        "Beenden von Kelvane aufgefordert.\n\nFalls nicht, verwenden Sie bitte die Befehle \"!ipreter "
        "2\" und optional noch \"save\".",                                          // 19
        "Der Befehlssatz wird auf Quira Interpreter zurückgestellt.",               // 20
        "Der Befehlssatz wurde erfolgreich auf Quira Interpreter zurückgestellt.",  // 21
        "Der Befehlssatz wurde NICHT auf Quira Interpreter zurückgestellt!",        // 22
        "Es konnte nicht geprüft werden, ob der Befehlssatz erfolgreich auf Quira Interpreter "
        "zurückgestellt wurde.",  // 23
        "Offline Modus.",         // 24
        "Sie haben den Befehlssatz während dieser Sitzung selbst umgestellt (Befehl "
        "\"ipreter\").\n\nSoll Kelvane den URSPRÜNGLICHEN Befehlssatz (Quira) trotzdem wiederherstellen "
        "und speichern?\n\nNein = Ihre eigene Einstellung bleibt erhalten.",  // 25
    },
    // French
    {
        "Interface série ou l'adresse IP",                                              // 0
        "Baud",                                                                         // 1
        "Connecter",                                                                    // 2
        "Auto-détection baud",                                                          // 3
        "Détacher",                                                                     // 4
        "Please close and restart Kelvane.\n\n(A previous communication is pending).",  // 5
        "Option démarrer le logiciel",                                                  // 6
        "Faire la connexion automatique",                                               // 7
        "Afficher la fenêtre protocol",                                                 // 8
        "Rechercher ETS à la connexion",                                                // 9
        "Lire les paramètres de contrôleur",                                            // 10
        "Envoyer les paramètres vers le contrôleur",                                    // 11
        "Fichier \"Morva_DLL.dll\" ne pas trouve.\n\nMake sure that the Morva_DLL.dll file is in the "
        "program's directory.\n",                                                            // 12
        "Fichier \"Morva_DLL.dll\" sans valeur.\n\nError while importing DLL functions.\n",  // 13
        "Invalid COM Port Name.\n\nPort could not be opened.\n",                             // 14
        "Invalid COM Port Number.\n\nPort could not be opened.\n",                           // 15
        "Erreur connexion contrôleur.\n\nPossible cause:\n-------------------------\n- Wrong COM port "
        "selected\n- Wrong Baudrate selected\n- Controller may be switched off\n- COM port is used by "
        "another application\n\n",                                               // 16
        "Erreur connexion contrôleur:\n\nQuira interpreter not supported.\n\n",  // 17
        "Quira Instruction Set active!\n\nKelvane only supports the Native Instruction Set.\n\n\nDo you "
        "want to switch to Native Mode?",  // 18
        "Please remember to switch the Instruction Set back to Quira mode\n\nYou will be asked to "
        "automatically switch back when closing Kelvane.\n\nIf not, please switch back by sending the "
        "\"!ipreter 2\" and in addition optional \"save\" instruction.",  // 19
        "Instruction Set will be switched back to Quira mode.",           // 20
        "Instruction Set successfully switched back to Quira mode.",      // 21
        "Instruction Set was NOT switched back to Quira mode!",           // 22
        "It is not possible to verify, if the Instruction Set was successfully switched back to Quira "
        "mode or not.",    // 23
        "Mode autonome.",  // 24
        "You changed the instruction set yourself during this session (\"ipreter\" "
        "instruction).\n\nShould Kelvane restore and save the ORIGINAL instruction set (Quira) "
        "anyway?\n\nNo = your own setting is kept.",  // 25
    },
}}};

// Info page.
const TextTable<29> g_TextInfo = {{{
    // English
    {
        "Program Version:",        // 0
        "DLL Version:",            // 1
        "Controller Version:",     // 2
        "Controller Serial No.:",  // 3
        "Hardware Code:",          // 4
        "Controller Type:",        // 5
        "HDI Type:",               // 6
        "Encoder Interface:",      // 7
        "Power Amplifiers:",       // 8
        "PSE Voltage:",            // 9
        "PSE Signal:",             // 10
        "Motor Voltage:",          // 11
        "Supply Voltage:",         // 12
        "Digital Voltage:",        // 13
        "Internal Voltage:",       // 14
        "Ambient Temperature:",    // 15
        "Board Temperature:",      // 16
        "CPU Temperature:",        // 17
        "I/O Voltage:",            // 18
        "HDI Voltage:",            // 19
        "Input Current:",          // 20
        "Limit Switches",          // 21
        "Update",                  // 22
        "ON",                      // 23
        "OFF",                     // 24
        "(Not Available)",         // 25
        ", Multi-Function Wheel",  // 26
        "ON",                      // 27
        "OFF",                     // 28
    },
    // German
    {
        "Programmversion:",      // 0
        "DLL Version:",          // 1
        "Steuerungsversion:",    // 2
        "Steuerungs Ser.Nr.:",   // 3
        "Hardware Code:",        // 4
        "Steuerungstyp:",        // 5
        "HDI Typ:",              // 6
        "Encoder Interface:",    // 7
        "Endstufen:",            // 8
        "PSE Spannung:",         // 9
        "PSE Signal:",           // 10
        "Motorspannung:",        // 11
        "Versorgungsspannung:",  // 12
        "Digitalspannung:",      // 13
        "Interne Spannung:",     // 14
        "Umgebungstemperatur:",  // 15
        "Board Temperatur:",     // 16
        "CPU Temperatur:",       // 17
        "I/O Spannung:",         // 18
        "HDI Spannung:",         // 19
        "Stromaufnahme:",        // 20
        "Endschalter",           // 21
        "Aktualisieren",         // 22
        "AN",                    // 23
        "AUS",                   // 24
        "(Nicht verfügbar)",     // 25
        ", Multifunktionsrad",   // 26
        "AN",                    // 27
        "AUS",                   // 28
    },
    // French
    {
        "Version de programme:",    // 0
        "Version de DLL:",          // 1
        "Version logiciel:",        // 2
        "Commande num. de série:",  // 3
        "Code matériel:",           // 4
        "Type de logiciel:",        // 5
        "HDI type:",                // 6
        "Interface de Capteur:",    // 7
        "Étage de sortie:",         // 8
        "Voltage PSE:",             // 9
        "Etat PSE:",                // 10
        "Voltage Moteur:",          // 11
        "Tension d'alimentation:",  // 12
        "Voltage Digital:",         // 13
        "Internal Voltage:",        // 14
        "Temp. de l'air ambiant:",  // 15
        "Temp. de carte:",          // 16
        "Temp. de CPU:",            // 17
        "Voltage I/O:",             // 18
        "Voltage HDI:",             // 19
        "Input Current:",           // 20
        "Interrupteur fin",         // 21
        "Réactualiser",             // 22
        "Allumé (ON)",              // 23
        "Éteint (OFF)",             // 24
        "(Not Available)",          // 25
        ", Multi-Function Wheel",   // 26
        "ON",                       // 27
        "OFF",                      // 28
    },
}}};

// Synchronize Settings page and common parameter messages.
const TextTable<41> g_TextLoadSave = {{{
    // English
    {
        "Synchronize Controller and Program Settings",    // 0
        "MORVA Controller",                               // 1
        "Set Kelvane parameter to Default",               // 2
        "INI File - Load and Save Settings",              // 3
        "Read Controller",                                // 4
        "Write to Controller",                            // 5
        "Store in Controller",                            // 6
        "Reset to Defaults",                              // 7
        "Copy to Axis",                                   // 8
        "Load INI File",                                  // 9
        "Save INI File",                                  // 10
        "Import VRX File",                                // 11
        "Export VRX File",                                // 12
        "Parameter Checking",                             // 13
        "<OK> Parameters successfully read.",             // 14
        "Error while reading!",                           // 15
        "Sending...",                                     // 16
        "<OK> Parameters successfully sent.",             // 17
        "Error while sending!",                           // 18
        "Sending and saving...",                          // 19
        "<OK> Parameters successfully sent and stored.",  // 20
        "Aborted: Parameters not stored.",                // 21
        "Error storing parameters!",                      // 22
        "Resetting Kelvane parameters...",                // 23
        "Kelvane Parameters resetted to defaults.",       // 24
        "Loading INI file...",                            // 25
        "INI file loaded successfully.",                  // 26
        "Vorix INI file loaded.",                         // 27
        "Error while loading INI file.",                  // 28
        "Save Kelvane Setup INI File: ",                  // 29
        "Saving INI file...",                             // 30
        "INI file saved successfully.",                   // 31
        "Error while saving INI file.",                   // 32
        "Exporting Setup File...",                        // 33
        "Setup File successfully exported.",              // 34
        "Error while exporting Setup File.",              // 35
        "Error Protocol ON",                              // 36
        "Error Protocol OFF",                             // 37
        "Error: the file could not be saved!",            // 38
        "Access denied.",                                 // 39
        "File sharing violation.",                        // 40
    },
    // German
    {
        "Steuerungs- und Programm-Einstellungen verwalten",        // 0
        "MORVA Steuerung",                                         // 1
        "Kelvane Parameter auf Grundzustand setzen",               // 2
        "INI Datei - Einstellungen laden und speichern",           // 3
        "Steuerung auslesen",                                      // 4
        "An Steuerung senden",                                     // 5
        "In Steuerung speichern",                                  // 6
        "Parameter zurücksetzen",                                  // 7
        "Einstellung kopieren",                                    // 8
        "INI Datei laden",                                         // 9
        "INI Datei speichern",                                     // 10
        "Importiere VRX Datei",                                    // 11
        "Exportiere VRX Datei",                                    // 12
        "Parameter Kontrolle",                                     // 13
        "<OK> Parameter erfolgreich gelesen.",                     // 14
        "Fehler beim Auslesen!",                                   // 15
        "Sende...",                                                // 16
        "<OK> Parameter erfolgreich gesendet.",                    // 17
        "Fehler beim Senden!",                                     // 18
        "Senden und speichern...",                                 // 19
        "<OK> Parameter erfolgreich gesendet und gespeichert.",    // 20
        "Abgebrochen: Parameter nicht gespeichert.",               // 21
        "Fehler beim Speichern der Parameter!",                    // 22
        "Kelvane Einstellungen werden zurückgesetzt...",           // 23
        "Kelvane Einstellungen auf Standardwerte zurückgesetzt.",  // 24
        "Lade INI Datei...",                                       // 25
        "INI Datei erfolgreich geladen.",                          // 26
        "Vorix INI Datei geladen.",                                // 27
        "Fehler beim Lesen der INI Datei.",                        // 28
        "Kelvane INI Datei speichern: ",                           // 29
        "INI Datei speichern...",                                  // 30
        "INI Datei erfolgreich gespeichert.",                      // 31
        "Fehler beim Speichern der INI Datei.",                    // 32
        "Setup-Datei wird exportiert...",                          // 33
        "Setup-Datei erfolgreich exportiert.",                     // 34
        "Fehler beim Exportieren der Setup-Datei.",                // 35
        "Fehlerprotokoll AN",                                      // 36
        "Fehlerprotokoll AUS",                                     // 37
        "Fehler: Die Datei konnte nicht gespeichert werden!",      // 38
        "Zugriff verweigert.",                                     // 39
        "File sharing violation.",                                 // 40
    },
    // French
    {
        "Transmission des paramètres",                    // 0
        "MORVA Commande Numérique",                       // 1
        "Remetre Kelvane paramètres dans état de base",   // 2
        "Fichier INI",                                    // 3
        "Lire de Commande",                               // 4
        "Envoyer vers Commande",                          // 5
        "Mémoriser dans Commande",                        // 6
        "État de base",                                   // 7
        "Copier sur axe",                                 // 8
        "Charger INI paramètres",                         // 9
        "Enregistrer INI paramètres",                     // 10
        "Importer VRX fichier",                           // 11
        "Exporter VRX fichier",                           // 12
        "Vérifier paramètres",                            // 13
        "<OK> Parameters successfully read.",             // 14
        "Error while reading!",                           // 15
        "Sending...",                                     // 16
        "<OK> Parameters successfully sent.",             // 17
        "Error while sending!",                           // 18
        "Sending and saving...",                          // 19
        "<OK> Parameters successfully sent and stored.",  // 20
        "Aborted: Parameters not stored.",                // 21
        "Error storing parameters!",                      // 22
        "Resetting Kelvane parameters...",                // 23
        "Kelvane Parameters resetted to defaults.",       // 24
        "Loading INI file...",                            // 25
        "INI file loaded successfully.",                  // 26
        "Vorix INI file loaded.",                         // 27
        "Error while loading INI file.",                  // 28
        "Save Kelvane Setup INI File: ",                  // 29
        "Saving INI file...",                             // 30
        "INI file saved successfully.",                   // 31
        "Error while saving INI file.",                   // 32
        "Exporting Setup File...",                        // 33
        "Setup File successfully exported.",              // 34
        "Error while exporting Setup File.",              // 35
        "Error Protocol ON",                              // 36
        "Error Protocol OFF",                             // 37
        "Error: the file could not be saved!",            // 38
        "Access denied.",                                 // 39
        "File sharing violation.",                        // 40
    },
}}};

// Language names and display and program settings.
const TextTable<32> g_TextMisc = {{{
    // English
    {
        "English",                                              // 0
        "Deutsch",                                              // 1
        "Francais",                                             // 2
        "Display",                                              // 3
        "Language:",                                            // 4
        "Dialog Color:",                                        // 5
        "White",                                                // 6
        "System Color",                                         // 7
        "Dark Mode",                                            // 8
        "Encoder Display",                                      // 9
        "Osc. Color:",                                          // 10
        "Default",                                              // 11
        "Signal Dependent",                                     // 12
        "ETS Mode:",                                            // 13
        "Assign Brake Function",                                // 14
        "Brake Assignment:",                                    // 15
        "Motor Brake",                                          // 16
        "Disabled (0)",                                         // 17
        "Internal Brake (1)",                                   // 18
        "IO Module Brake (2)",                                  // 19
        "CSV File Format:",                                     // 20
        "Decimal Point and Separating Comma",                   // 21
        "Decimal Comma and Separating Semicolon",               // 22
        "Don't read Kelvane specific settings from INI Files",  // 23
        "Keep string in command line after sending",            // 24
        "Old COM-Port Detect Method",                           // 25
        "Protocol Window",                                      // 26
        "Clear on Dialog Change",                               // 27
        "Detect Controller Change",                             // 28
        "Disabled",                                             // 29
        "Loose (polling dialogs only)",                         // 30
        "Strict (all dialogs)",                                 // 31
    },
    // German
    {
        "English",                                           // 0
        "Deutsch",                                           // 1
        "Francais",                                          // 2
        "Anzeige",                                           // 3
        "Sprache:",                                          // 4
        "Dialog-Farbe:",                                     // 5
        "Weiss",                                             // 6
        "Systemfarbe",                                       // 7
        "Dark Mode",                                         // 8
        "Encoder Anzeige",                                   // 9
        "Oszilloskopfarbe:",                                 // 10
        "Standard",                                          // 11
        "Signalabhängig",                                    // 12
        "ETS Modus:",                                        // 13
        "Brems-Funktion zuweisen",                           // 14
        "Bremsen-Zuordnung:",                                // 15
        "Motor-Bremse",                                      // 16
        "Disabled (0)",                                      // 17
        "Interne Bremse (1)",                                // 18
        "IO Modul Bremse (2)",                               // 19
        "CSV Dateiformat:",                                  // 20
        "Dezimalpunkt und trennendes Komma",                 // 21
        "Dezimalkomma und trennendes Semikolon",             // 22
        "Kelvane-spezifische INI Einstellungen ignorieren",  // 23
        "Eingabefeld nach dem Senden nicht löschen",         // 24
        "Alte COM-Port Erkennung",                           // 25
        "Protokollfenster",                                  // 26
        "Bei Dialogwechsel löschen",                         // 27
        "Steuerungswechsel erkennen",                        // 28
        "Aus",                                               // 29
        "Locker (nur Poll-Dialoge)",                         // 30
        "Strikt (alle Dialoge)",                             // 31
    },
    // French
    {
        "English",                                              // 0
        "Deutsch",                                              // 1
        "Francais",                                             // 2
        "Affichage",                                            // 3
        "Langue:",                                              // 4
        "Couleurs:",                                            // 5
        "Blanc",                                                // 6
        "Système ",                                             // 7
        "Mode sombre",                                          // 8
        "Affichage Capteur",                                    // 9
        "Couleur Osc.:",                                        // 10
        "Standard",                                             // 11
        "Dépendand du signal",                                  // 12
        "Mode ETS:",                                            // 13
        "Assign Brake Function",                                // 14
        "Brake Assignment:",                                    // 15
        "Motor Brake",                                          // 16
        "Disabled (0)",                                         // 17
        "Internal Brake (1)",                                   // 18
        "IO Module Brake (2)",                                  // 19
        "CSV File Format:",                                     // 20
        "Decimal Point and Separating Comma",                   // 21
        "Decimal Comma and Separating Semicolon",               // 22
        "Don't read Kelvane specific settings from INI Files",  // 23
        "Keep string in command line after sending",            // 24
        "Old COM-Port Detect Method",                           // 25
        "Protocol Window",                                      // 26
        "Clear on Dialog Change",                               // 27
        "Détection changement contrôleur",                      // 28
        "Desactivee",                                           // 29
        "Souple (dialogues de polling)",                        // 30
        "Strict (tous les dialogues)",                          // 31
    },
}}};

// Firmware Update page and controller model names.
const TextTable<49> g_TextFirmware = {{{
    // English
    {
        "Update!",                                                    // 0
        "Assign INI File after Update",                               // 1
        "INI / Virtual ETS --> Find in Firmware Folder",              // 2
        "Reset User Data to Defaults",                                // 3
        "Select INI File",                                            // 4
        "Select Firmware File",                                       // 5
        "[Re-Detect Controller]",                                     // 6
        "MORVA",                                                      // 7
        "MORVA QRN / LM",                                             // 8
        "MORVA B",                                                    // 9
        "MORVA QRN-Y / LM-Y",                                         // 10
        "MORVA FPK1987",                                              // 11
        "MORVA ruba",                                                 // 12
        "MORVA Merant XJF",                                           // 13
        "MORVA palvorine",                                            // 14
        "MORVA HYD",                                                  // 15
        "MORVA 3 ruba",                                               // 16
        "MORVA Workbay HE zul",                                       // 17
        "MORVA palvorine zul",                                        // 18
        "MORVA QRN-Y zul",                                            // 19
        "MORVA ruba zul",                                             // 20
        "MORVA XJ osKelan",                                           // 21
        "INI File selected.",                                         // 22
        "Preparing Data...",                                          // 23
        "Insufficient Memory",                                        // 24
        "Open Firmware File: ",                                       // 25
        "Firmware selected",                                          // 26
        "Loading HEX file...",                                        // 27
        "Error while opening file!",                                  // 28
        "Error: File content invalid.",                               // 29
        "Error: Selected file is for a different MORVA generation.",  // 30
        "Update not processed!",                                      // 31
        "Update canceled!",                                           // 32
        "Error",                                                      // 33
        "Error: Old Morva DLL Version!",                              // 34
        "Preparing for Update...",                                    // 35
        "Activating Update Mode...",                                  // 36
        "Erasing Memory (may take up to 10 Seconds)...",              // 37
        "Scanning ports...",                                          // 38
        "Update running...",                                          // 39
        "Update complete, reset...",                                  // 40
        "Update complete, reboot...",                                 // 41
        "Waiting for reply...",                                       // 42
        "Firmware Update completed:\n\n",                             // 43
        "Controller replies in Quira Mode.\n\n",                      // 44
        "No reply from Controller.",                                  // 45
        "Firmware Update completed.",                                 // 46
        "Error: Update aborted, please retry!",                       // 47
        "Storing INI setup in controller...",                         // 48
    },
    // German
    {
        "Update!",                                                          // 0
        "INI Datei nach Update aufspielen",                                 // 1
        "INI / Virtuelles ETS --> im Firmware-Ordner",                      // 2
        "User Daten auf Defaults zurücksetzen",                             // 3
        "INI Datei wählen",                                                 // 4
        "Firmware Datei wählen",                                            // 5
        "[Steuerungstyp lesen]",                                            // 6
        "MORVA",                                                            // 7
        "MORVA QRN / LM",                                                   // 8
        "MORVA B",                                                          // 9
        "MORVA QRN-Y / LM-Y",                                               // 10
        "MORVA FPK1987",                                                    // 11
        "MORVA ruba",                                                       // 12
        "MORVA Merant XJF",                                                 // 13
        "MORVA palvorine",                                                  // 14
        "MORVA HYD",                                                        // 15
        "MORVA 3 ruba",                                                     // 16
        "MORVA Workbay HE zul",                                             // 17
        "MORVA palvorine zul",                                              // 18
        "MORVA QRN-Y zul",                                                  // 19
        "MORVA ruba zul",                                                   // 20
        "MORVA XJ osKelan",                                                 // 21
        "INI Datei ausgewählt.",                                            // 22
        "Daten werden aufbereitet...",                                      // 23
        "Zu wenig Arbeitsspeicher",                                         // 24
        "Firmware Datei öffnen: ",                                          // 25
        "Firmware ausgewählt",                                              // 26
        "Lade HEX Datei...",                                                // 27
        "Fehler beim Öffnen der Datei!",                                    // 28
        "Fehler: Falscher Datei-Inhalt.",                                   // 29
        "Fehler: Ausgewählte Datei ist für eine andere MORVA Generation.",  // 30
        "Update nicht durchgeführt!",                                       // 31
        "Update abgebrochen!",                                              // 32
        "Fehler",                                                           // 33
        "Fehler: Alte Morva DLL Version!",                                  // 34
        "Update wird vorbereitet...",                                       // 35
        "Aktiviere Update Modus...",                                        // 36
        "Lösche Speicher (kann bis zu 10 Sekunden dauern)...",              // 37
        "Port Scan...",                                                     // 38
        "Update läuft...",                                                  // 39
        "Update beendet, reset...",                                         // 40
        "Update beendet, reboot...",                                        // 41
        "Warte auf Rückmeldung...",                                         // 42
        "Firmware Update beendet:\n\n",                                     // 43
        "Steuerung antwortet im Quira Modus.\n\n",                          // 44
        "Keine Rückantwort der Steuerung.",                                 // 45
        "Firmware Update beendet.",                                         // 46
        "Fehler: Update abgebrochen, bitte erneut versuchen!",              // 47
        "INI Daten in Steuerung speichern...",                              // 48
    },
    // French
    {
        "Update!",                                                    // 0
        "Assign INI File after Update",                               // 1
        "INI / Virtual ETS --> Find in Firmware Folder",              // 2
        "Reset User Data to Defaults",                                // 3
        "Select INI File",                                            // 4
        "Select Firmware File",                                       // 5
        "[Re-Detect Controller]",                                     // 6
        "MORVA",                                                      // 7
        "MORVA QRN / LM",                                             // 8
        "MORVA B",                                                    // 9
        "MORVA QRN-Y / LM-Y",                                         // 10
        "MORVA FPK1987",                                              // 11
        "MORVA ruba",                                                 // 12
        "MORVA Merant XJF",                                           // 13
        "MORVA palvorine",                                            // 14
        "MORVA HYD",                                                  // 15
        "MORVA 3 ruba",                                               // 16
        "MORVA Workbay HE zul",                                       // 17
        "MORVA palvorine zul",                                        // 18
        "MORVA QRN-Y zul",                                            // 19
        "MORVA ruba zul",                                             // 20
        "MORVA XJ osKelan",                                           // 21
        "INI File selected.",                                         // 22
        "Preparing Data...",                                          // 23
        "Insufficient Memory",                                        // 24
        "Open Firmware File: ",                                       // 25
        "Firmware selected",                                          // 26
        "Loading HEX file...",                                        // 27
        "Error while opening file!",                                  // 28
        "Error: File content invalid.",                               // 29
        "Error: Selected file is for a different MORVA generation.",  // 30
        "Update not processed!",                                      // 31
        "Update canceled!",                                           // 32
        "Error",                                                      // 33
        "Error: Old Morva DLL Version!",                              // 34
        "Preparing for Update...",                                    // 35
        "Activating Update Mode...",                                  // 36
        "Erasing Memory (may take up to 10 Seconds)...",              // 37
        "Scanning ports...",                                          // 38
        "Update running...",                                          // 39
        "Update complete, reset...",                                  // 40
        "Update complete, reboot...",                                 // 41
        "Waiting for reply...",                                       // 42
        "Firmware Update completed:\n\n",                             // 43
        "Controller replies in Quira Mode.\n\n",                      // 44
        "No reply from Controller.",                                  // 45
        "Firmware Update completed.",                                 // 46
        "Error: Update aborted, please retry!",                       // 47
        "Storing INI setup in controller...",                         // 48
    },
}}};

// File and ETS error and progress messages.
const TextTable<13> g_TextEtsStatus = {{{
    // English
    {
        "ERROR",                                  // 0
        "Error while opening file.",              // 1
        "Write protected.",                       // 2
        "Error writing to ETS",                   // 3
        "Writing ETS Data...",                    // 4
        "Saving ETS Data...",                     // 5
        "Reading ETS Data from MORVA...",         // 6
        "Erasing ETS Data...",                    // 7
        "Scanning ETS Bus...",                    // 8
        "Data Transfer ETS->MORVA...",            // 9
        "Amplifiers off. No move possible!",      // 10
        "Stop signal active. No move possible!",  // 11
        "No reply from controller!",              // 12
    },
    // German
    {
        "FEHLER",                                       // 0
        "Fehler beim Öffnen der Datei.",                // 1
        "Schreibgeschützt.",                            // 2
        "Fehler beim Schreiben auf ETS",                // 3
        "Daten ins ETS schreiben...",                   // 4
        "Daten im ETS speichern...",                    // 5
        "ETS Daten aus MORVA auslesen...",              // 6
        "Daten im ETS löschen...",                      // 7
        "ETS Bus scannen...",                           // 8
        "Datentransfer ETS->MORVA...",                  // 9
        "Die Endstufen sind aus. Move nicht möglich!",  // 10
        "Stop Signal aktiv. Move nicht möglich!",       // 11
        "Keine Rückmldung von der Steuerung!",          // 12
    },
    // French
    {
        "ERROR",                                  // 0
        "Error while opening file.",              // 1
        "Write protected.",                       // 2
        "Error writing to ETS",                   // 3
        "Writing ETS Data...",                    // 4
        "Saving ETS Data...",                     // 5
        "Reading ETS Data from MORVA...",         // 6
        "Erasing ETS Data...",                    // 7
        "Scanning ETS Bus...",                    // 8
        "Data Transfer ETS->MORVA...",            // 9
        "Amplifiers off. No move possible!",      // 10
        "Stop signal active. No move possible!",  // 11
        "No reply from controller!",              // 12
    },
}}};

// Messages for a settings location that can't be used: 0 when KELVANE_SETTINGS_DIR names something
// that is not a folder, 1 when the path of the settings file is itself a folder. Both end by
// telling the user that the settings are not saved. Each entry holds exactly one %s, for the path
// in question, and a translation must keep that single placeholder, since the same argument has to
// fit all three languages. Adjacent literals join into one entry and only the comma ends it, so a
// comma dropped after entry 0 would merge both messages and leave number 1 without its text.
const TextTable<2> g_TextSettingsFile = {
    {{
        // English
        {
            "The settings folder \"%s\" named by KELVANE_SETTINGS_DIR is not a folder.\n\n"
            "The settings are not saved.",                                              // 0
            "\"%s\" is a folder, not a settings file.\n\nThe settings are not saved.",  // 1
        },
        // German
        {
            "Der mit KELVANE_SETTINGS_DIR angegebene Einstellungsordner \"%s\" ist kein Ordner.\n\n"
            "Die Einstellungen werden nicht gespeichert.",  // 0
            "\"%s\" ist ein Ordner und keine Einstellungsdatei.\n\nDie Einstellungen werden nicht "
            "gespeichert.",  // 1
        },
        // French
        {
            "Le dossier de paramètres « %s » indiqué par KELVANE_SETTINGS_DIR n'est pas un dossier.\n\n"
            "Les paramètres ne seront pas enregistrés.",  // 0
            "« %s » est un dossier et non un fichier de paramètres.\n\nLes paramètres ne seront pas "
            "enregistrés.",  // 1
        },
    }}};

// The message line while held work runs longer than about a second; 4 follows the others.
const TextTable<5> g_TextProgress = {{{
    // English
    {
        "Reading parameters: %d of %d",      // 0
        "Sending parameters: %d of %d",      // 1
        "%s: %d s (at most %d s)",           // 2
        "Waiting for the controller: %d s",  // 3
        " – STOP aborts",                    // 4
    },
    // German
    {
        "Parameter lesen: %d von %d",       // 0
        "Parameter senden: %d von %d",      // 1
        "%s: %d s (höchstens %d s)",        // 2
        "Warten auf den Controller: %d s",  // 3
        " – STOP bricht ab",                // 4
    },
    // French
    {
        "Lecture des paramètres : %d sur %d",  // 0
        "Envoi des paramètres : %d sur %d",    // 1
        "%s : %d s (au plus %d s)",            // 2
        "Attente du contrôleur : %d s",        // 3
        " – STOP interrompt",                  // 4
    },
}}};

// A firmware download the boot loader ended with "done", whose job then did not hear the
// restarted controller: 0 the firmware written, then why it was not heard, 1 the wait for
// it aborted, 2 the wait run out; 3 the INI file assigned to the update, whose step did not
// run. An update aborted once its new firmware was identified, during or after its INI
// file's store: 4 the head of its report, 5 its status line. An update that ran to its end
// without writing its virtual ETS file: 6 the head of its report, 7 its status line.
const TextTable<8> g_TextFirmwareEnd = {{{
    // English
    {
        "Firmware written completely: the controller restarts with it.",
        "The wait for its reply was aborted: connect again to use the new firmware.",
        "It did not answer while the program waited for its restart: connect again once it has restarted.",
        "INI File not programmed.",
        "Firmware written; update aborted after its restart:\n\n",
        "Firmware written; update aborted after its restart.",
        "Firmware written; virtual ETS not written:\n\n",
        "Firmware written; virtual ETS not written.",
    },
    // German
    {
        "Firmware vollständig geschrieben: die Steuerung startet damit neu.",
        "Das Warten auf ihre Antwort wurde abgebrochen: neu verbinden, um die neue Firmware zu benutzen.",
        "Sie hat nicht geantwortet, solange das Programm auf ihren Neustart wartete: neu verbinden, sobald "
        "sie neu gestartet ist.",
        "INI-Datei nicht programmiert.",
        "Firmware geschrieben; Update nach Neustart abgebrochen:\n\n",
        "Firmware geschrieben; Update nach Neustart abgebrochen.",
        "Firmware geschrieben; virtuelles ETS nicht geschrieben:\n\n",
        "Firmware geschrieben; virtuelles ETS nicht geschrieben.",
    },
    // French
    {
        "Firmware entièrement écrit : le contrôleur redémarre avec celui-ci.",
        "L'attente de sa réponse a été interrompue : reconnectez-vous pour utiliser le nouveau firmware.",
        "Il n'a pas répondu pendant que le programme attendait son redémarrage : reconnectez-vous une fois "
        "qu'il a redémarré.",
        "Fichier INI non programmé.",
        "Firmware écrit ; mise à jour interrompue après redémarrage :\n\n",
        "Firmware écrit ; mise à jour interrompue après redémarrage.",
        "Firmware écrit ; ETS virtuel non écrit :\n\n",
        "Firmware écrit ; ETS virtuel non écrit.",
    },
}}};

// What failed once a port's new firmware answered, in the multi-controller update's box
// behind the port's outcome: 0 no version reply, the INI file 1 not read, 2 not stored,
// 3 parameters refused (their number). How far a port got whose firmware was written but
// whose update did not reach its end, in its result line and the box, the pieces joined by
// 9: 4 the firmware written, then 5 the wait for its restart aborted, 6 no answer after its
// restart, 7 an abort after its restart, 8 its INI file not programmed, 11 its INI file's
// store aborted, and 10 its virtual ETS file not written.
const TextTable<12> g_TextMultiUpdatePort = {{{
    // English
    {
        "Error: Could not read Firmware Version.",
        "Error reading INI File! INI File not programmed.",
        "Error while storing INI parameters in controller! INI File not programmed.",
        "%d INI parameters were not accepted by the controller.",
        "firmware written",
        "wait for its restart aborted",
        "no answer after its restart",
        "aborted after its restart",
        "INI File not programmed",
        "; ",
        "virtual ETS not written",
        "INI File store aborted",
    },
    // German
    {
        "Fehler: Firmware-Version konnte nicht gelesen werden.",
        "Fehler beim Lesen der INI-Datei! INI-Datei nicht programmiert.",
        "Fehler beim Speichern der INI-Parameter in der Steuerung! INI-Datei nicht programmiert.",
        "%d INI-Parameter wurden von der Steuerung nicht angenommen.",
        "Firmware geschrieben",
        "Warten auf Neustart abgebrochen",
        "keine Antwort nach Neustart",
        "nach Neustart abgebrochen",
        "INI nicht programmiert",
        "; ",
        "virtuelles ETS nicht geschrieben",
        "INI-Speichern abgebrochen",
    },
    // French
    {
        "Erreur : impossible de lire la version du firmware.",
        "Erreur de lecture du fichier INI ! Fichier INI non programmé.",
        "Erreur lors de l'enregistrement des paramètres INI dans le contrôleur ! Fichier INI non programmé.",
        "%d paramètres INI n'ont pas été acceptés par le contrôleur.",
        "firmware écrit",
        "attente du redémarrage interrompue",
        "sans réponse après redémarrage",
        "interrompu après redémarrage",
        "INI non programmé",
        " ; ",
        "ETS virtuel non écrit",
        "enregistrement INI interrompu",
    },
}}};

// The main window's menu item that opens the About box.
const TextTable<1> g_TextAbout = {{{
    {"&About Kelvane..."},        // English
    {"Inf&o über Kelvane..."},    // German
    {"À &propos de Kelvane..."},  // French
}}};

// Messages for a number field whose input is refused: 0 the text is not a number, 2 the number is
// out of range; both say that nothing was done. Entry 1 is worded to stand in the first %s where a
// field has no caption. Entry 0 takes caption and typed text; entry 2 takes caption, typed text,
// lower and upper limit, all as strings, so limits must be formatted beforehand. With "This
// field", "12", "0" and "10", entry 2 starts: This field: "12" is outside the range 0 to 10. The
// placeholders carry no position numbers, so every translation must keep this order.
const TextTable<3> g_TextNumberFields = {
    {{
        // English
        {
            "%s: \"%s\" is not a number.\n\nNothing was done. Please enter a number.",  // 0
            "This field",                                                              // 1
            "%s: \"%s\" is outside the range %s to %s.\n\nNothing was done. Please enter a number in this "
            "range.",  // 2
        },
        // German
        {
            "%s: „%s“ ist keine Zahl.\n\nEs wurde nichts ausgeführt. Bitte geben Sie eine Zahl ein.",  // 0
            "Dieses Feld",  // 1
            "%s: „%s“ liegt außerhalb des Bereichs %s bis %s.\n\nEs wurde nichts ausgeführt. Bitte geben Sie "
            "eine Zahl in diesem Bereich ein.",  // 2
        },
        // French
        {
            "%s : « %s » n'est pas un nombre.\n\nRien n'a été exécuté. Veuillez saisir un nombre.",  // 0
            "Ce champ",  // 1
            "%s : « %s » est hors de la plage %s à %s.\n\nRien n'a été exécuté. Veuillez saisir un nombre dans "
            "cette plage.",  // 2
        },
    }}};
