// Texts of the operating tools: manual move, terminal, meander, position list, slide loader.
// Every entry is fixed: code refers to the entries by number.
#include "texts/text_tables.h"

// Manual Move page.
const TextTable<34> g_TextManualMove = {{{
    // English
    {
        "Positioning",                                        // 0
        "Active / Position",                                  // 1
        "Move",                                               // 2
        "> Absolute",                                         // 3
        "> Relative",                                         // 4
        "> Center <",                                         // 5
        "> Home ...",                                         // 6
        "CAL",                                                // 7
        "RM",                                                 // 8
        "Measure Pitch",                                      // 9
        "CAL / RM\nSequence",                                 // 10
        "Set / Get",                                          // 11
        "Pos -> Home",                                        // 12
        "Set Pos",                                            // 13
        "Set Zero",                                           // 14
        "Cursor-Joystick Function",                           // 15
        ": AnyKey active!",                                   // 16
        "Continuous",                                         // 17
        "Steps",                                              // 18
        "Cal Sequence -->",                                   // 19
        "RM Sequence -->",                                    // 20
        "OK",                                                 // 21
        "Cancel",                                             // 22
        "rev/s",                                              // 23
        "mm/s",                                               // 24
        "Home Position",                                      // 25
        "Warning: CAL / RM Velocity",                         // 26
        "Velocity seems too high:\n\n",                       // 27
        "\nShould it be reduced to this limit value?",        // 28
        "Measuring result",                                   // 29
        "Save the new pitch values?",                         // 30
        "Aborted! Currently used pitch",                      // 31
        "[Unavailable: ExtMode uses calvel,rmvel settings]",  // 32
        "Use special Vel Accel settings:",                    // 33
    },
    // German
    {
        "Positionieren",                                                    // 0
        "Aktiv / Position",                                                 // 1
        "Fahren",                                                           // 2
        "> Absolut",                                                        // 3
        "> Relativ",                                                        // 4
        "> Mitte <",                                                        // 5
        "> Home ...",                                                       // 6
        "CAL",                                                              // 7
        "RM",                                                               // 8
        "Pitch messen",                                                     // 9
        "CAL / RM\nAblauf",                                                 // 10
        "Setzen / Lesen",                                                   // 11
        "Pos -> Home",                                                      // 12
        "Pos setzen",                                                       // 13
        "Nullpunkt",                                                        // 14
        "Tasten-Joystick Funktion",                                         // 15
        ": AnyKey aktiv!",                                                  // 16
        "Konstant",                                                         // 17
        "Schritte",                                                         // 18
        "Cal Ablauf -->",                                                   // 19
        "RM Ablauf -->",                                                    // 20
        "OK",                                                               // 21
        "Abbruch",                                                          // 22
        "U/s",                                                              // 23
        "mm/s",                                                             // 24
        "Home-Position",                                                    // 25
        "Warnung: CAL / RM Geschwindigkeit",                                // 26
        "Geschwindigkeit scheint zu hoch:\n\n",                             // 27
        "\nSoll sie auf diesen Grenzwert reduziert werden?",                // 28
        "Messergebnis",                                                     // 29
        "Neue Pitch-Werte speichern?",                                      // 30
        "Abgebrochen! Aktuell verwendeter Pitch",                           // 31
        "[Nicht verfügbar: ExtMode verwendet calvel,rmvel Einstellungen]",  // 32
        "Spezielle Vel Accel Einstellungen verwenden:",                     // 33
    },
    // French
    {
        "Positionnage",                                               // 0
        "Actif / Position",                                           // 1
        "Déplacer",                                                   // 2
        "> Absolu",                                                   // 3
        "> Relatif",                                                  // 4
        "> Centre <",                                                 // 5
        "> Home ...",                                                 // 6
        "CAL",                                                        // 7
        "RM",                                                         // 8
        "Métrer Pitch",                                               // 9
        "CAL / RM\nSéquence",                                         // 10
        "Définir / Lire",                                             // 11
        "Lire Home",                                                  // 12
        "Définir pos",                                                // 13
        "Set Zero",                                                   // 14
        "Cursor-Joystick Function",                                   // 15
        ": AnyKey actif!",                                            // 16
        "Continu",                                                    // 17
        "Pas",                                                        // 18
        "Séquence Cal -->",                                           // 19
        "Séquence RM -->",                                            // 20
        "Confirmer",                                                  // 21
        "Annuler",                                                    // 22
        "rév/s",                                                      // 23
        "mm/s",                                                       // 24
        "Position d'origine",                                         // 25
        "Attention: vitesse CAL / RM",                                // 26
        "La vitesse semble trop élevée:\n\n",                         // 27
        "\nFaut-il la réduire à cette valeur limite?",                // 28
        "Résultat de mesure",                                         // 29
        "Enregistrer les nouvelles valeurs de pitch?",                // 30
        "Interrompu! Pitch utilisé actuellement",                     // 31
        "[Indisponible: ExtMode utilise les réglages calvel,rmvel]",  // 32
        "Utiliser réglages Vel Accel spéciaux:",                      // 33
    },
}}};

// Command Terminal page.
const TextTable<19> g_TextTerminal = {{{
    // English
    {
        "Command Line",     // 0
        "Send >",           // 1
        "Log commands",     // 2
        "Read pos",         // 3
        "Save",             // 4
        "Clear all",        // 5
        "Clear sel",        // 6
        "Protocol Window",  // 7
        "Text Files",       // 8
        "All Files",        // 9
        "Save Protocol:",   // 10
        "Find...\tCtrl+F",  // 11
        "Find next",        // 12
        "Find",             // 13
        "Text:",            // 14
        "Whole word only",  // 15
        "Find next",        // 16
        "Cancel",           // 17
        "not found",        // 18
    },
    // German
    {
        "Befehlseingabe",          // 0
        "Senden >",                // 1
        "Befehle mitschreiben",    // 2
        "Lese Pos",                // 3
        "Speichern",               // 4
        "Clear all",               // 5
        "Clear sel",               // 6
        "Protokollfenster",        // 7
        "Textdateien",             // 8
        "Alle Dateien",            // 9
        "Protokoll speichern:",    // 10
        "Suchen...\tStrg+F",       // 11
        "Weitersuchen",            // 12
        "Suchen",                  // 13
        "Suchtext:",               // 14
        "Nur ganzes Wort suchen",  // 15
        "Weitersuchen",            // 16
        "Abbrechen",               // 17
        "nicht gefunden",          // 18
    },
    // French
    {
        "Ligne d'instructions",       // 0
        "Envoyer >",                  // 1
        "Lister instructions aussi",  // 2
        "Lire pos",                   // 3
        "Enreg.",                     // 4
        "Effacer toute",              // 5
        "Effacer sel",                // 6
        "Fenêtre protocol",           // 7
        "Text Files",                 // 8
        "All Files",                  // 9
        "Save Protocol:",             // 10
        "Rechercher...\tCtrl+F",      // 11
        "Suivant",                    // 12
        "Rechercher",                 // 13
        "Texte :",                    // 14
        "Mot entier uniquement",      // 15
        "Suivant",                    // 16
        "Annuler",                    // 17
        "introuvable",                // 18
    },
}}};

// Meander page.
const TextTable<25> g_TextMeander = {{{
    // English
    {
        "Meander",                       // 0
        "Standard",                      // 1
        "Unidirectional",                // 2
        "Start Meander",                 // 3
        "Halt Meander",                  // 4
        "Abort Meander",                 // 5
        "Amount of steps in X",          // 6
        "Amount of steps in Y",          // 7
        "Amount of steps in Z",          // 8
        "Step length X",                 // 9
        "Step length Y",                 // 10
        "Step length Z",                 // 11
        "Position B",                    // 12
        "Auto",                          // 13
        "Step through with <> buttons",  // 14
        "Attach I/O",                    // 15
        "Swap X / Y axes",               // 16
        "Enable joystick when stopped",  // 17
        "Display status and position",   // 18
        "Use m-command (fast)",          // 19
        "Return to start position",      // 20
        "Endless Loop",                  // 21
        "None (Disabled)",               // 22
        "Edge sensitive",                // 23
        "Return to startpos now",        // 24
    },
    // German
    {
        "Mäander",                       // 0
        "Standard",                      // 1
        "Unidirektional",                // 2
        "Mäander starten",               // 3
        "Mäander anhalten",              // 4
        "Mäander abbrechen",             // 5
        "Anzahl Schritte in X",          // 6
        "Anzahl Schritte in Y",          // 7
        "Anzahl Schritte in Z",          // 8
        "Schrittweite X",                // 9
        "Schrittweite Y",                // 10
        "Schrittweite Z",                // 11
        "Position B",                    // 12
        "Auto",                          // 13
        "Schrittweise mit <> Tasten",    // 14
        "An I/O koppeln",                // 15
        "X / Y Achsen tauschen",         // 16
        "Joystick verwenden",            // 17
        "Status und Position anzeigen",  // 18
        "m-Befehl verwenden (schnell)",  // 19
        "Zurück zur Startposition",      // 20
        "Endlosschleife",                // 21
        "Keine (deaktiviert)",           // 22
        "Flankengesteuert",              // 23
        "Startposition jetzt anfahren",  // 24
    },
    // French
    {
        "Méandre",                          // 0
        "Standard",                         // 1
        "Unidirectionnel",                  // 2
        "Lancer Méandre",                   // 3
        "Suspendre Méandre",                // 4
        "Annuler Méandre",                  // 5
        "Nombre de pas en X",               // 6
        "Nombre de pas en Y",               // 7
        "Nombre de pas en Z",               // 8
        "Longueur de pas X",                // 9
        "Longueur de pas Y",                // 10
        "Longueur de pas Z",                // 11
        "Position B",                       // 12
        "Auto",                             // 13
        "Pas à pas avec boutons <>",        // 14
        "Couplé aux E/S",                   // 15
        "Inverser axes X / Y",              // 16
        "Joystick actif à l'arrêt",         // 17
        "Afficher état et position",        // 18
        "Utiliser la commande m (rapide)",  // 19
        "Retour à la position de départ",   // 20
        "Boucle sans fin",                  // 21
        "Aucun (désactivé)",                // 22
        "Edge sensitive",                   // 23
        "Return to startpos now",           // 24
    },
}}};

// Position-list options.
const TextTable<20> g_TextPositionList = {{{
    // English
    {
        "List options",                        // 0
        "Insert new row",                      // 1
        "Insert current position",             // 2
        "Delete sel. row",                     // 3
        "Delete all",                          // 4
        "Load",                                // 5
        "Save",                                // 6
        ">> Move to this Position",            // 7
        "<-- Write actual Position",           // 8
        "--> Read from MORVA SnapShot Array",  // 9
        "<-- Write to  MORVA SnapShot Array",  // 10
        "Move",                                // 11
        "From item no.",                       // 12
        "Until item no.",                      // 13
        "Endless loop",                        // 14
        "Relative move",                       // 15
        "Move on double click",                // 16
        "Start",                               // 17
        "Halt",                                // 18
        "Abort",                               // 19
    },
    // German
    {
        "Listen-Optionen",                       // 0
        "Zeile einfügen",                        // 1
        "Aktuelle Position einfügen",            // 2
        "Ausgew. Zeile löschen",                 // 3
        "Alle löschen",                          // 4
        "Laden",                                 // 5
        "Speichern",                             // 6
        ">> Diese Position anfahren",            // 7
        "<-- Aktuelle Position eintragen",       // 8
        "--> MORVA SnapShot Array auslesen",     // 9
        "<-- MORVA SnapShot Array beschreiben",  // 10
        "Fahren",                                // 11
        "Ab Eintrag Nr.",                        // 12
        "Bis Eintrag Nr.",                       // 13
        "Endlosschleife",                        // 14
        "Relativ fahren",                        // 15
        "Fahren bei Doppelklick",                // 16
        "Starten",                               // 17
        "Anhalten",                              // 18
        "Abbrechen",                             // 19
    },
    // French
    {
        "Options de liste",                           // 0
        "Insérer ligne",                              // 1
        "Insérer position actuelle",                  // 2
        "Suppr. ligne sél.",                          // 3
        "Tout supprimer",                             // 4
        "Charger",                                    // 5
        "Enreg.",                                     // 6
        ">> Aller à cette position",                  // 7
        "<-- Reprendre la position actuelle",         // 8
        "--> Lire le tableau SnapShot MORVA",         // 9
        "<-- Écrire dans le tableau SnapShot MORVA",  // 10
        "Déplacer",                                   // 11
        "À partir du n°",                             // 12
        "Jusqu'au n°",                                // 13
        "Boucle sans fin",                            // 14
        "Déplacement relatif",                        // 15
        "Move on double click",                       // 16
        "Lancer",                                     // 17
        "Pause",                                      // 18
        "Annuler",                                    // 19
    },
}}};

// Read / Write / Store / Clear, ETS and slide-loader service texts.
const TextTable<36> g_TextLoader = {{{
    // English
    {
        "Read from Controller",                                           // 0
        "Write to Controller",                                            // 1
        "Store in Controller",                                            // 2
        "Clear to Defaults",                                              // 3
        "File",                                                           // 4
        "ETS Info",                                                       // 5
        "Pallora Functions",                                              // 6
        "Quenby Functions",                                               // 7
        "LindowLoader Functions",                                         // 8
        "Load File",                                                      // 9
        "Save File",                                                      // 10
        "This will erase the current Pallora configuration in the ETS.",  // 11
        "Please confirm there is no Slide in the Gripper:",               // 12
        "INIT Sequence",                                                  // 13
        "Eject",                                                          // 14
        "Put Slide",                                                      // 15
        "Get Slide",                                                      // 16
        "Read Controller PQ data",                                        // 17
        "Write Controller PQ data",                                       // 18
        "ETS PQ-Data Present",                                            // 19
        "No PQ-Data in ETS",                                              // 20
        "Remove all magazines from the Pallora, then\nInsert an empty magazine (without clips) into magazine "
        "compartment 1.",                                        // 21
        "Pallora will be set to Manual Adjustment Mode.",        // 22
        "Behavior will be switched back to Pallora mode.",       // 23
        "Behavior successfully switched back to Pallora mode.",  // 24
        "Behavior was NOT switched back to Pallora mode!",       // 25
        "Pallora axes are not initialized!\n\nExecuting a move to absolute position is not "
        "possible.\n\nPlease initialize Pallora first.",  // 26
        "Pallora Parameters for MagaX3, MagaY0, MagaZ0 not set!\nAll Maga Parameters are zero.\n\nNo move "
        "will be executed.",  // 27
        "Warning: Pallora will travel to Position MagaX3, MagaY0, MagaZ0.\n\nShould this move be executed "
        "now?",  // 28
        "GetSlide instruction returned an error.\nMaybe Closed Loop or axes are off.\n\nEntering Adjustment "
        "Mode is not possible.",                                    // 29
        "Pallora is now ready for manual adjustment by joystick.",  // 30
        "Error while preparing Pallora for adjustment.",            // 31
        "The position could not be read from the controller.\nThe parameter keeps its value.",  // 32
        "The measuring units of the axes could not be put back: the controller now uses %s.\nThe "
        "parameter keeps its value.",  // 33
        "The measuring units of the axes could not be put back, and the controller did not say which "
        "units it now uses.\nThe parameter keeps its value.",  // 34
        "%s \"%s\"",  // 35
    },
    // German
    {
        "Steuerung auslesen",                                                  // 0
        "An Steuerung senden",                                                 // 1
        "In Steuerung speichern",                                              // 2
        "Parameter zurücksetzen",                                              // 3
        "Datei",                                                               // 4
        "ETS Info",                                                            // 5
        "Pallora Funktionen",                                                  // 6
        "Quenby Funktionen",                                                   // 7
        "LindowLoader Funktionen",                                             // 8
        "Datei laden",                                                         // 9
        "Datei speichern",                                                     // 10
        "Die aktuelle Pallora Konfiguration im ETS wird gelöscht.",            // 11
        "Bitte bestätigen, dass sich kein Objektträger im Greifer befindet:",  // 12
        "INIT Sequenz",                                                        // 13
        "Auswerfen",                                                           // 14
        "Objektträger ablegen",                                                // 15
        "Objektträger holen",                                                  // 16
        "PQ Daten aus Steuerung lesen",                                        // 17
        "PQ Daten in Steuerung schreiben",                                     // 18
        "PQ-Daten im ETS vorhanden",                                           // 19
        "Keine PQ-Daten im ETS",                                               // 20
        "Alle Magazine aus dem Pallora entfernen, dann\nein leeres Magazin (ohne Clips) in Magazinfach 1 "
        "einsetzen.",                                                            // 21
        "Pallora wird in den manuellen Einstellmodus versetzt.",                 // 22
        "Der Pallora wird wieder in den Pallora-Modus geschaltet.",              // 23
        "Der Pallora wurde erfolgreich in den Pallora-Modus zurückgeschaltet.",  // 24
        "Der Pallora wurde NICHT in den Pallora-Modus zurückgeschaltet!",        // 25
        "Pallora Achsen sind nicht initialisiert!\n\nEine Fahrt auf eine absolute Position ist nicht "
        "möglich.\n\nBitte zuerst Pallora initialisieren.",  // 26
        "Pallora Parameter für MagaX3, MagaY0, MagaZ0 nicht gesetzt!\nAlle Maga Parameter sind Null.\n\nEs "
        "wird keine Fahrt ausgeführt.",  // 27
        "Warnung: Pallora fährt auf Position MagaX3, MagaY0, MagaZ0.\n\nSoll diese Fahrt jetzt ausgeführt "
        "werden?",  // 28
        "GetSlide Befehl meldete einen Fehler.\nEventuell sind Closed Loop oder Achsen aus.\n\nDer "
        "Einstellmodus kann nicht aktiviert werden.",                        // 29
        "Pallora ist jetzt bereit zur manuellen Einstellung per Joystick.",  // 30
        "Fehler beim aktivieren des manuellen Einstellmodus.",               // 31
        "Die Position konnte nicht von der Steuerung gelesen werden.\nDer Parameter behält seinen Wert.",  // 32
        "Die Maßeinheiten der Achsen konnten nicht zurückgesetzt werden: Die Steuerung verwendet jetzt "
        "%s.\nDer Parameter behält seinen Wert.",  // 33
        "Die Maßeinheiten der Achsen konnten nicht zurückgesetzt werden, und die Steuerung hat nicht "
        "gemeldet, welche Einheiten sie jetzt verwendet.\nDer Parameter behält seinen Wert.",  // 34
        "%s „%s“",  // 35
    },
    // French
    {
        "Read from Controller",                                           // 0
        "Write to Controller",                                            // 1
        "Store in Controller",                                            // 2
        "Clear to Defaults",                                              // 3
        "File",                                                           // 4
        "ETS Info",                                                       // 5
        "Pallora Functions",                                              // 6
        "Quenby Functions",                                               // 7
        "LindowLoader Functions",                                         // 8
        "Load File",                                                      // 9
        "Save File",                                                      // 10
        "This will erase the current Pallora configuration in the ETS.",  // 11
        "Please confirm there is no Slide in the Gripper:",               // 12
        "INIT Sequence",                                                  // 13
        "Eject",                                                          // 14
        "Put Slide",                                                      // 15
        "Get Slide",                                                      // 16
        "Read Controller PQ data",                                        // 17
        "Write Controller PQ data",                                       // 18
        "ETS PQ-Data Present",                                            // 19
        "No PQ-Data in ETS",                                              // 20
        "Remove all magazines from the Pallora, then\nInsert an empty magazine (without clips) into magazine "
        "compartment 1.",                                        // 21
        "Pallora will be set to Service Mode.",                  // 22
        "Behavior will be switched back to Pallora mode.",       // 23
        "Behavior successfully switched back to Pallora mode.",  // 24
        "Behavior was NOT switched back to Pallora mode!",       // 25
        "Pallora axes are not initialized!\n\nExecuting a move to absolute position is not "
        "possible.\n\nPlease initialize Pallora first.",  // 26
        "Pallora Parameters for MagaX3, MagaY0, MagaZ0 not set!\nAll Maga Parameters are zero.\n\nNo move "
        "will be executed.",  // 27
        "Warning: Pallora will travel to Position MagaX3, MagaY0, MagaZ0.\n\nShould this move be executed "
        "now?",  // 28
        "GetSlide instruction returned an error.\nMaybe Closed Loop or axes are off.\n\nEntering Adjustment "
        "Mode is not possible.",                                    // 29
        "Pallora is now ready for manual adjustment by joystick.",  // 30
        "Error while preparing Pallora for adjustment.",            // 31
        "La position n'a pas pu être lue dans le contrôleur.\nLe paramètre garde sa valeur.",  // 32
        "Les unités de mesure des axes n'ont pas pu être rétablies : le contrôleur utilise maintenant "
        "%s.\nLe paramètre garde sa valeur.",  // 33
        "Les unités de mesure des axes n'ont pas pu être rétablies, et le contrôleur n'a pas indiqué "
        "les unités qu'il utilise maintenant.\nLe paramètre garde sa valeur.",  // 34
        "%s « %s »",  // 35
    },
}}};
