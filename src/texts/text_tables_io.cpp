// Texts of the I/O, input-device, F-key, snapshot and trigger pages.
// Every entry is fixed: code refers to the entries by number.
#include "texts/text_tables.h"

// I/O monitor page.
const TextTable<26> g_TextIoMonitor = {{{
    // English
    {
        "Digital Inputs",            // 0
        "Digital Outputs",           // 1
        "Analog Inputs",             // 2
        "Analog Outputs",            // 3
        "Poll digital inputs",       // 4
        "Read digital inputs",       // 5
        "Poll analog inputs",        // 6
        "Read analog inputs",        // 7
        "Poll digital inputs",       // 8
        "Read digital inputs",       // 9
        "Set digital output",        // 10
        "Read digital outputs",      // 11
        "Set analog outputs",        // 12
        "Set as preset value",       // 13
        "Read output",               // 14
        "Read preset",               // 15
        "Edit I/O names",            // 16
        "Analog out 0:",             // 17
        "Analog out 1:",             // 18
        "Analog in 0:",              // 19
        "Label Editor I/O1",         // 20
        "Label Editor Multi I/O",    // 21
        "Choose label to edit:",     // 22
        "User defined label text:",  // 23
        "Delete all labels",         // 24
        "Relais",                    // 25
    },
    // German
    {
        "Digitale Eingänge",          // 0
        "Digitale Ausgänge",          // 1
        "Analoge Eingänge",           // 2
        "Analoge Ausgänge",           // 3
        "Dig. Eingänge pollen",       // 4
        "Dig. Eingänge lesen",        // 5
        "Analog Eingänge pollen",     // 6
        "Analog Eingänge lesen",      // 7
        "Dig. Eingänge pollen",       // 8
        "Dig. Eingänge lesen",        // 9
        "Digitalausgang setzen",      // 10
        "Ausgänge zurücklesen",       // 11
        "Analogausgänge setzen",      // 12
        "Presetwert setzen",          // 13
        "Ausgang lesen",              // 14
        "Preset lesen",               // 15
        "I/O Namen ändern",           // 16
        "Analog-Ausg.0:",             // 17
        "Analog-Ausg.1:",             // 18
        "Analog-Eing.0:",             // 19
        "Label Editor I/O1",          // 20
        "Label Editor Multi I/O",     // 21
        "I/O Kanal auswählen:",       // 22
        "Benutzerdefinierter Text:",  // 23
        "Alle Label löschen",         // 24
        "Relay",                      // 25
    },
    // French
    {
        "Entrée Digital",              // 0
        "Sortie Digital",              // 1
        "Entrée Analogue",             // 2
        "Sortie Analogue",             // 3
        "Scruter entrées num.",        // 4
        "Lire entrées num.",           // 5
        "Scruter entrées ana.",        // 6
        "Lire entrées ana.",           // 7
        "Scruter entrées num.",        // 8
        "Lire entrées num.",           // 9
        "Régler sortie num.",          // 10
        "Lire sorties num.",           // 11
        "Régler sorties ana.",         // 12
        "Set as preset value",         // 13
        "Read output",                 // 14
        "Read preset",                 // 15
        "Taper E/S nom",               // 16
        "Sortie an. 0:",               // 17
        "Sortie an. 1:",               // 18
        "Eentrée an. 0:",              // 19
        "Label Editor I/O1",           // 20
        "Label Editor Multi I/O",      // 21
        "Choisir marquer par taper:",  // 22
        "Nouveau texte:",              // 23
        "Delete all labels",           // 24
        "Relais",                      // 25
    },
}}};

// Input-device pages.
const TextTable<29> g_TextHdiSetup = {{{
    // English
    {
        "Input Device",               // 0
        "Digital Input Device",       // 1
        "HDI Common Parameter",       // 2
        "Swap X-Y",                   // 3
        "Swap Y-Z",                   // 4
        "Velocity [mm/s]:",           // 5
        "KeySpeed1 [mm/s]:",          // 6
        "KeySpeed2 [mm/s]:",          // 7
        "VELOMAR / Coaxial Drive",    // 8
        "Factor [mm/rev]:",           // 9
        "Factor B [mm/rev]:",         // 10
        "Noise Filter",               // 11
        "Factor:",                    // 12
        "Axis / Characteristic:",     // 13
        "Mode:",                      // 14
        "Function:",                  // 15
        "Backlash Window:",           // 16
        "Multi-Function Wheel",       // 17
        "Travel [mm/rev]:",           // 18
        "Axis:",                      // 19
        "LED Enable",                 // 20
        "Fine Mode",                  // 21
        "As MF-Wheel Main Function",  // 22
        "Z Knob to A",                // 23
        "Y axis to Z",                // 24
        "Z auto-disable",             // 25
        "Read from Controller",       // 26
        "Write to Controller",        // 27
        "Store in Controller",        // 28
    },
    // German
    {
        "Bedienelement",             // 0
        "Digitales Bedienelement",   // 1
        "HDI Allgemein",             // 2
        "X-Y Tausch",                // 3
        "Y-Z Tausch",                // 4
        "Geschw. [mm/s]:",           // 5
        "KeySpeed1 [mm/s]:",         // 6
        "KeySpeed2 [mm/s]:",         // 7
        "VELOMAR / Koax-Trieb",      // 8
        "Faktor [mm/U]:",            // 9
        "Faktor B [mm/U]:",          // 10
        "Rauschfilter",              // 11
        "Faktor:",                   // 12
        "Achse / Kennlinie:",        // 13
        "Modus:",                    // 14
        "Funktion:",                 // 15
        "Joystick Fenster:",         // 16
        "Multifunktionsrad",         // 17
        "Travel [mm/U]:",            // 18
        "Achse:",                    // 19
        "LED Enable",                // 20
        "Fein Modus",                // 21
        "Als MF-Rad Hauptfunktion",  // 22
        "Z auf A",                   // 23
        "Y auf Z",                   // 24
        "Z auto-disable",            // 25
        "Steuerung auslesen",        // 26
        "An Steuerung senden",       // 27
        "In Steuerung speichern",    // 28
    },
    // French
    {
        "Input Device",               // 0
        "Digital Input Device",       // 1
        "HDI Common Parameter",       // 2
        "Swap X-Y",                   // 3
        "Swap Y-Z",                   // 4
        "Velocity [mm/s]:",           // 5
        "KeySpeed1 [mm/s]:",          // 6
        "KeySpeed2 [mm/s]:",          // 7
        "VELOMAR / Coaxial Drive",    // 8
        "Factor [mm/rev]:",           // 9
        "Factor B [mm/rev]:",         // 10
        "Noise Filter",               // 11
        "Factor:",                    // 12
        "Axe/Caractéristique:",       // 13
        "Mode:",                      // 14
        "Function:",                  // 15
        "Backlash Window:",           // 16
        "Multi-Function Wheel",       // 17
        "Travel [mm/rev]:",           // 18
        "Axe:",                       // 19
        "LED Enable",                 // 20
        "Fine Mode",                  // 21
        "As MF-Wheel Main Function",  // 22
        "Z Knob to A",                // 23
        "Y axis to Z",                // 24
        "Z auto-disable",             // 25
        "Read from Controller",       // 26
        "Write to Controller",        // 27
        "Store in Controller",        // 28
    },
}}};

// Read / Write / Store / Clear buttons of the I/O pages.
const TextTable<4> g_TextIoButtons = {{{
    // English
    {
        "Read from Controller",  // 0
        "Write to Controller",   // 1
        "Store in Controller",   // 2
        "Clear to Zero",         // 3
    },
    // German
    {
        "Steuerung auslesen",        // 0
        "An Steuerung senden",       // 1
        "In Steuerung speichern",    // 2
        "Einstellung zurücksetzen",  // 3
    },
    // French
    {
        "Read from Controller",  // 0
        "Write to Controller",   // 1
        "Store in Controller",   // 2
        "Clear to Zero",         // 3
    },
}}};

// F-key function setup.
const TextTable<13> g_TextFKeys = {{{
    // English
    {
        "Setup for key",                          // 0
        "None (disabled)",                        // 1
        "Change speed to...",                     // 2
        "Change cursor joystick speed to...",     // 3
        "Change cursor joystick steps to...",     // 4
        "Execute command list",                   // 5
        "Execute command file",                   // 6
        "Jump to program dialog",                 // 7
        "Add current position to Position List",  // 8
        "Function",                               // 9
        "F-Key Name",                             // 10
        "Use this key name:",                     // 11
        "Open",                                   // 12
    },
    // German
    {
        "Einstellungen für Taste",                         // 0
        "Keine Funktion",                                  // 1
        "Geschwindigkeit ändern",                          // 2
        "Cursor-Joystick Geschwindigkeit ändern",          // 3
        "Cursor-Joystick Schrittweite ändern",             // 4
        "Befehls-Liste ausführen",                         // 5
        "Befehls-Datei ausführen",                         // 6
        "Programmfenster wechseln",                        // 7
        "Aktuelle Position in Positionsliste übernehmen",  // 8
        "Funktion",                                        // 9
        "F-Tasten Bezeichnung",                            // 10
        "Diese Bezeichnung verwenden:",                    // 11
        "Öffnen",                                          // 12
    },
    // French
    {
        "Réglage pour touche",                          // 0
        "Rien (inactif)",                               // 1
        "Changer de vitesse...",                        // 2
        "Changer de vitesse curseur joystick...",       // 3
        "Changer des étapes curseur joystick...",       // 4
        "Exécuter des commandes",                       // 5
        "Démarrer un fichier des commandes",            // 6
        "Sauter d'une page",                            // 7
        "Ajouter la position à la liste de positions",  // 8
        "Fonction",                                     // 9
        "F-touche nom",                                 // 10
        "Utiliser cette nom:",                          // 11
        "Ouvrir",                                       // 12
    },
}}};

// Snapshot page.
const TextTable<20> g_TextSnapshot = {{{
    // English
    {
        "Parameter",                                               // 0
        "Read from Controller",                                    // 1
        "Write to Controller",                                     // 2
        "Store in Controller",                                     // 3
        "Capture Positions with F2 HDI Key (default)",             // 4
        "Move to Positions with F2 HDI Key",                       // 5
        "Extended Move with F1-F4 HDI Keys",                       // 6
        "Dissection/Continuous Path",                              // 7
        "Capture Positions with Snapshot input",                   // 8
        "Move to Positions with Snapshot input",                   // 9
        "Triggered Axis Start with Snapshot input (snsaxis)",      // 10
        "Delayed Auto Increment with HDI",                         // 11
        "Position and Signal Capture at Trigger-OUT Event",        // 12
        "Move Relative Jump Positions with HDI Keys F2(+)/F1(-)",  // 13
        "Move Relative Jump Positions with Snapshot input",        // 14
        "Z Focus Map - Z follows X depending on snsa Positions",   // 15
        "A Focus Map - A follows X depending on snsa Positions",   // 16
        "Z Focus Map - Z follows Y depending on snsa Positions",   // 17
        "A Focus Map - A follows Y depending on snsa Positions",   // 18
        "Reserved",                                                // 19
    },
    // German
    {
        "Einstellungen",                                                 // 0
        "Steuerung auslesen",                                            // 1
        "An Steuerung senden",                                           // 2
        "In Steuerung speichern",                                        // 3
        "Positionen speichern mit der HDI F2 Taste (default)",           // 4
        "Positionen anfahren mit der HDI F2 Taste",                      // 5
        "Extended Move mit HDI F1-F4 Tasten",                            // 6
        "Dissection/Continuous Path",                                    // 7
        "Positionen speichern über Snapshot I/O-Eingang",                // 8
        "Positionen anfahren über Snapshot I/O-Eingang",                 // 9
        "Getriggerter Achs-Start über Snapshot I/O-Eingang (snsaxis)",   // 10
        "Verzögertes Auto Increment über HDI",                           // 11
        "Position und Signal Capture bei Trigger-OUT Event",             // 12
        "Relative Jump Positionen mit HDI Tasten F2(+)/F1(-) anfahren",  // 13
        "Relative Jump Positionen mit Snapshot I/O-Eingang anfahren",    // 14
        "Z Focus Map - Z folgt X abhängig von snsa Positionen",          // 15
        "A Focus Map - A folgt X abhängig von snsa Positionen",          // 16
        "Z Focus Map - Z folgt Y abhängig von snsa Positionen",          // 17
        "A Focus Map - A folgt Y abhängig von snsa Positionen",          // 18
        "Reserved",                                                      // 19
    },
    // French
    {
        "Parameter",                                               // 0
        "Read from Controller",                                    // 1
        "Write to Controller",                                     // 2
        "Store in Controller",                                     // 3
        "Capture Positions with F2 HDI Key (default)",             // 4
        "Move to Positions with F2 HDI Key",                       // 5
        "Extended Move with F1-F4 HDI Keys",                       // 6
        "Dissection/Continuous Path",                              // 7
        "Capture Positions with Snapshot input",                   // 8
        "Move to Positions with Snapshot input",                   // 9
        "Triggered Axis Start with Snapshot input (snsaxis)",      // 10
        "Delayed Auto Increment with HDI",                         // 11
        "Position and Signal Capture at Trigger-OUT Event",        // 12
        "Move Relative Jump Positions with HDI Keys F2(+)/F1(-)",  // 13
        "Move Relative Jump Positions with Snapshot input",        // 14
        "Z Focus Map - Z follows X depending on snsa Positions",   // 15
        "A Focus Map - A follows X depending on snsa Positions",   // 16
        "Z Focus Map - Z follows Y depending on snsa Positions",   // 17
        "A Focus Map - A follows Y depending on snsa Positions",   // 18
        "Reserved",                                                // 19
    },
}}};

// Trigger page.
const TextTable<39> g_TextTrigger = {{{
    // English
    {
        "X Axis",                                  // 0
        "Y Axis",                                  // 1
        "Z Axis",                                  // 2
        "A Axis",                                  // 3
        "Mode:",                                   // 4
        "Polarity:",                               // 5
        "Directions:",                             // 6
        "Mode Info",                               // 7
        "Trigger Function",                        // 8
        "Trigger Parameter",                       // 9
        "Trigger Event Counter",                   // 10
        "Trigger Enable",                          // 11
        "Trigger Signal Output",                   // 12
        "Trigger in Positive Direction",           // 13
        "Trigger in Negative Direction",           // 14
        "Trigger begins from Start Position",      // 15
        "Trigger begins at 1/2 trigger distance",  // 16
        "Generate Periodic Signal",                // 17
        "Manually Forced Trigger Commands",        // 18
        "Trigger at Position Reached",             // 19
        "Second Trigger 1:1",                      // 20
        "Precise Width",                           // 21
        "Precise Delay",                           // 22
        "Precise Frequency",                       // 23
        "Use Encoder:",                            // 24
        "Reference Axis:",                         // 25
        "Distance:",                               // 26
        "Pulse Width:",                            // 27
        "Frequency:",                              // 28
        "Compensation:",                           // 29
        "Prec. Width:",                            // 30
        "Prec. Delay:",                            // 31
        "Prec. Frequ.:",                           // 32
        "TRIGGER ON",                              // 33
        "Manually\nForce Trigger",                 // 34
        "Trigger Mode unknown!\nAdditional settings may be necessary.\nPossibly the Trigger "
        "Direction.",            // 35
        "Read from Controller",  // 36
        "Write to Controller",   // 37
        "Store in Controller",   // 38
    },
    // German
    {
        "X Achse",                           // 0
        "Y Achse",                           // 1
        "Z Achse",                           // 2
        "A Achse",                           // 3
        "Modus:",                            // 4
        "Polarität:",                        // 5
        "Richtungen:",                       // 6
        "Modus Info",                        // 7
        "Trigger Funktion",                  // 8
        "Trigger Parameter",                 // 9
        "Trigger Ereigniszähler",            // 10
        "Trigger Freigabe",                  // 11
        "Trigger Signalausgang",             // 12
        "Trigger in positive Richtung",      // 13
        "Trigger in negative Richtung",      // 14
        "Trigger ab Startposition",          // 15
        "Trigger ab halber Triggerdistanz",  // 16
        "Periodisches Ausgangssignal",       // 17
        "Manuelle Triggerauslösung",         // 18
        "Trigger bei Position erreicht",     // 19
        "Zweiter Trigger 1:1",               // 20
        "Präzise Pulsbreite",                // 21
        "Präzise Verzögerung",               // 22
        "Präzise Frequenz",                  // 23
        "Encoder:",                          // 24
        "Bezugsachse:",                      // 25
        "Distanz:",                          // 26
        "Pulsbreite:",                       // 27
        "Frequenz:",                         // 28
        "Kompensation:",                     // 29
        "Präz. Pulsbreite:",                 // 30
        "Präz. Verzög.:",                    // 31
        "Präz. Frequenz:",                   // 32
        "TRIGGER EIN",                       // 33
        "Trigger manuell\nauslösen",         // 34
        "Triggermodus unbekannt!\nGgf. zusätzliche Einstellungen notwendig.\nMöglicherweise fehlt "
        "die Trigger Richtung.",   // 35
        "Steuerung auslesen",      // 36
        "An Steuerung senden",     // 37
        "In Steuerung speichern",  // 38
    },
    // French
    {
        "X axe",                                   // 0
        "Y axe",                                   // 1
        "Z axe",                                   // 2
        "A axe",                                   // 3
        "Mode:",                                   // 4
        "Polarity:",                               // 5
        "Directions:",                             // 6
        "Mode Info",                               // 7
        "Trigger Function",                        // 8
        "Trigger Parameter",                       // 9
        "Trigger Event Counter",                   // 10
        "Trigger Enable",                          // 11
        "Trigger Signal Output",                   // 12
        "Trigger in Positive Direction",           // 13
        "Trigger in Negative Direction",           // 14
        "Trigger begins from Start Position",      // 15
        "Trigger begins at 1/2 trigger distance",  // 16
        "Generate Periodic Signal",                // 17
        "Manually Forced Trigger Commands",        // 18
        "Trigger at Position Reached",             // 19
        "Second Trigger 1:1",                      // 20
        "Precise Width",                           // 21
        "Precise Delay",                           // 22
        "Precise Frequency",                       // 23
        "Use Encoder:",                            // 24
        "Reference Axis:",                         // 25
        "Distance:",                               // 26
        "Pulse Width:",                            // 27
        "Frequency:",                              // 28
        "Compensation:",                           // 29
        "Prec. Width:",                            // 30
        "Prec. Delay:",                            // 31
        "Prec. Frequ.:",                           // 32
        "TRIGGER ACTIF",                           // 33
        "Manually\nForce Trigger",                 // 34
        "Trigger Mode unknown!\nAdditional settings may be necessary.\nPossibly the Trigger "
        "Direction.",            // 35
        "Read from Controller",  // 36
        "Write to Controller",   // 37
        "Store in Controller",   // 38
    },
}}};

// Input-device types.
const TextTable<19> g_TextHdiDevices = {{{
    // English
    {
        "Special function",                        // 0
        "Coaxial Drive",                           // 1
        "KDW",                                     // 2
        "VELOMAR",                                 // 3
        "Pravona",                                 // 4
        "FPK1987 Z-Adapter with 2 axis Joystick",  // 5
        "FPK1987 Z-Adapter",                       // 6
        "Multi-Function Wheel",                    // 7
        "Device 08",                               // 8
        "Device 09",                               // 9
        "Joystick 4 axis",                         // 10
        "Trackball and 2 axis Joystick",           // 11
        "Joystick 2 axis",                         // 12
        "Trackball and 3 axis Joystick",           // 13
        "Trackball",                               // 14
        "Joystick 3 axis",                         // 15
        "Not connected",                           // 16
        "Identify...",                             // 17
        "",                                        // 18
    },
    // German
    {
        "Sonderfunktion",                           // 0
        "Koaxtrieb",                                // 1
        "KDW",                                      // 2
        "VELOMAR",                                  // 3
        "Pravona",                                  // 4
        "FPK1987 Z-Adapter mit 2 Achsen Joystick",  // 5
        "FPK1987 Z-Adapter",                        // 6
        "Multifunktions-Rad",                       // 7
        "Gerät 08",                                 // 8
        "Gerät 09",                                 // 9
        "Joystick 4 Achsen",                        // 10
        "Trackball mit 2 Achsen Joystick",          // 11
        "Joystick 2 Achsen",                        // 12
        "Trackball mit 3 Achsen Joystick",          // 13
        "Trackball",                                // 14
        "Joystick 3 Achsen",                        // 15
        "Kein Gerät angeschlossen",                 // 16
        "Identifizierung läuft...",                 // 17
        "",                                         // 18
    },
    // French
    {
        "Special function",                        // 0
        "Coaxial Drive",                           // 1
        "KDW",                                     // 2
        "VELOMAR",                                 // 3
        "Pravona",                                 // 4
        "FPK1987 Z-Adapter with 2 axis Joystick",  // 5
        "FPK1987 Z-Adapter",                       // 6
        "Multi-Function Wheel",                    // 7
        "Device 08",                               // 8
        "Device 09",                               // 9
        "Joystick 4 axis",                         // 10
        "Trackball with 2 axis Joystick",          // 11
        "Joystick 2 axis",                         // 12
        "Trackball with 3 axis Joystick",          // 13
        "Trackball",                               // 14
        "Joystick 3 axis",                         // 15
        "Not connected",                           // 16
        "Identify...",                             // 17
        "",                                        // 18
    },
}}};

// Key-function list, oldest firmware.
const TextList<129> g_KeyFunctionListOldest = {{
    "-1 : No key function (neither keyfunc nor default), state readable",           // 0
    "  0 : Default key function of the MORVA",                                      // 1
    "  1 : HDI Disable / Enable toggle function (joy 0 / joy 2)",                   // 2
    "  2 : HDI Disable",                                                            // 3
    "  3 : HDI Enable",                                                             // 4
    "  4 : HDI axes disable (joydir) of specified axes:",                           // 5
    "  5 : HDI axes enable (joydir) of specified axes:",                            // 6
    "  6 : Set Joystick velocity to \"vel\" for the specified axes:",               // 7
    "  7 : Set Joystick velocity to \"Keyspeed 1\" for the specified axes:",        // 8
    "  8 : Set Joystick velocity to \"Keyspeed 2\" for the specified axes:",        // 9
    "  9 : Toggle Joystick velocity between \"Keyspeed\" 1 and 2 for:",             // 10
    "10 : Multifunction Wheel to \"fast\" (zwtravel 3)   by once pressing",         // 11
    "11 : Multifunction Wheel to \"slow\" (zwtravel 2)  by once pressing",          // 12
    "12 : Multifunction Wheel to default (zwtravel 1) by once pressing",            // 13
    "13 : Multifunction Wheel toggle between fast / default",                       // 14
    "14 : Multifunction Wheel toggle between slow / default",                       // 15
    "15 : Multifunction Wheel toggle between slow / fast / default",                // 16
    "16 : Multifunction Wheel \"Joystick\"                         while pressed",  // 17
    "17 : Multifunction Wheel toggle between NORLUME and positioning",              // 18
    "18 : Multifunction Wheel set to positioning (not to NORLUME)",                 // 19
    "19 : Multifunction Wheel set to NORLUME (not to positioning)",                 // 20
    "20 : Multifunction Wheel toggle between NORLUME fine / coarse",                // 21
    "21 : --",                                                                      // 22
    "22 : --",                                                                      // 23
    "23 : --",                                                                      // 24
    "24 : --",                                                                      // 25
    "25 : --",                                                                      // 26
    "26 : --",                                                                      // 27
    "27 : --",                                                                      // 28
    "28 : --",                                                                      // 29
    "29 : --",                                                                      // 30
    "30 : Abort a running move on all axes and also a running macro",               // 31
    "31 : Abort a running move with stopaccel on the specified axes:",              // 32
    "32 : Abort a running move with accel        on the specified axes:",           // 33
    "33 : --",                                                                      // 34
    "34 : --",                                                                      // 35
    "35 : Calibrate           (CAL) the specified axes:",                           // 36
    "36 : Range Measure (RM) the specified axes:",                                  // 37
    "37 : InitXY    sequence (CAL,RM,MOC) slow x-y order version",                  // 38
    "38 : InitXY 1 sequence (CAL,RM,MOC) fast simultan. version",                   // 39
    "39 : --",                                                                      // 40
    "40 : Move to Center Position (MOC X+Y)",                                       // 41
    "41 : Move to Center Position (MOC) of the specified axes:",                    // 42
    "42 : Move Relative by jump distances of \"snsj\"",                             // 43
    "43 : Move Relative by jump distances of \"snsj\" backwards (-)",               // 44
    "44 : Move Absolute to \"home\" position on the specified axes:",               // 45
    "45 : Move Absolute to \"prehome\" position on the specified axes:",            // 46
    "46 : Move Absolute via \"prehome\" to \"home\" on specified axes:",            // 47
    "47 : --",                                                                      // 48
    "48 : --",                                                                      // 49
    "49 : --",                                                                      // 50
    "50 : Remember the current axis positions",                                     // 51
    "51 : Move to the remembered positions (all axes)",                             // 52
    "52 : Move to the remembered positions on the specified axes:",                 // 53
    "53 : --",                                                                      // 54
    "54 : --",                                                                      // 55
    "55 : Take Snapshot (capture positions to snsa), sns must be 1",                // 56
    "56 : Move to first entry of the snapshot array (snsa)",                        // 57
    "57 : Move to last entry of the snapshot array (snsa)",                         // 58
    "58 : Move forward    through the snapshot positions (snsa)",                   // 59
    "59 : Move backward through the snapshot positions (snsa)",                     // 60
    "60 : --",                                                                      // 61
    "61 : --",                                                                      // 62
    "62 : --",                                                                      // 63
    "63 : --",                                                                      // 64
    "64 : --",                                                                      // 65
    "65 : Force a trigger pulse (if trigger is enabled)",                           // 66
    "66 : Enable manual trigger mode 102 and force a positive trigger",             // 67
    "67 : --",                                                                      // 68
    "68 : --",                                                                      // 69
    "69 : --",                                                                      // 70
    "70 : Execute MORVA ASCII command(s) defined by !keyfunctext",                  // 71
    "71 : Start a Macro",                                                           // 72
    "72 : Abort a running Macro",                                                   // 73
    "73 : --",                                                                      // 74
    "74 : --",                                                                      // 75
    "75 : QK Filter Wheel: Initialize",                                             // 76
    "76 : QK Filter Wheel: Move to 1st Filter Position",                            // 77
    "77 : QK Filter Wheel: Move to specified Filter Position:",                     // 78
    "78 : QK Filter Wheel: Move to next        filter (+)",                         // 79
    "79 : QK Filter Wheel: Move to previous filter (-)",                            // 80
    "80 : QK Objective Revolver: Initialize",                                       // 81
    "81 : QK Objective Revolver: Move to 1st Objective Position",                   // 82
    "82 : QK Objective Revolver: Move to specified Objective Position:",            // 83
    "83 : QK Objective Revolver: Move to next        objective (+)",                // 84
    "84 : QK Objective Revolver: Move to previous objective (-)",                   // 85
    "85 : QK Filter and Revolver: Initialize both",                                 // 86
    "86 : QK Filter and Revolver: Move both to the specified position:",            // 87
    "87 : --",                                                                      // 88
    "88 : --",                                                                      // 89
    "89 : --",                                                                      // 90
    "90 : Nikon FL-Turret: Initialize",                                             // 91
    "91 : Nikon FL-Turret: Move to 1st Turret Position",                            // 92
    "92 : Nikon FL-Turret: Move to specified Turret Position:",                     // 93
    "93 : Nikon FL-Turret: Move to next        turret (+)",                         // 94
    "94 : Nikon FL-Turret: Move to previous turret (-)",                            // 95
    "95 : Nikon FL-Turret: Open Shutter",                                           // 96
    "96 : Nikon FL-Turret: Close Shutter",                                          // 97
    "97 : Nikon FL-Turret: Continuous Mode On",                                     // 98
    "98 : Nikon FL-Turret: Continuous Mode Off",                                    // 99
    "99 : --",                                                                      // 100
    "100 : --",                                                                     // 101
    "101 : --",                                                                     // 102
    "102 : --",                                                                     // 103
    "103 : --",                                                                     // 104
    "104 : --",                                                                     // 105
    "105 : --",                                                                     // 106
    "106 : --",                                                                     // 107
    "107 : --",                                                                     // 108
    "108 : --",                                                                     // 109
    "109 : --",                                                                     // 110
    "110 : --",                                                                     // 111
    "111 : --",                                                                     // 112
    "112 : --",                                                                     // 113
    "113 : --",                                                                     // 114
    "114 : --",                                                                     // 115
    "115 : --",                                                                     // 116
    "116 : --",                                                                     // 117
    "117 : --",                                                                     // 118
    "118 : --",                                                                     // 119
    "119 : --",                                                                     // 120
    "120 : --",                                                                     // 121
    "121 : --",                                                                     // 122
    "122 : --",                                                                     // 123
    "123 : --",                                                                     // 124
    "124 : --",                                                                     // 125
    "125 : --",                                                                     // 126
    "126 : --",                                                                     // 127
    "127 : --",                                                                     // 128
}};

// Key-function list, firmware 1.7829 and later.
const TextList<129> g_KeyFunctionListMiddle = {{
    "-1 : No key function (neither keyfunc nor default), state readable",           // 0
    "  0 : Default key function of the MORVA",                                      // 1
    "  1 : HDI Disable / Enable toggle function (joy 0 / joy 2)",                   // 2
    "  2 : HDI Disable",                                                            // 3
    "  3 : HDI Enable",                                                             // 4
    "  4 : HDI axes disable (joydir) of specified axes:",                           // 5
    "  5 : HDI axes enable (joydir) of specified axes:",                            // 6
    "  6 : Set Joystick velocity to \"vel\" for the specified axes:",               // 7
    "  7 : Set Joystick velocity to \"Keyspeed 1\" for the specified axes:",        // 8
    "  8 : Set Joystick velocity to \"Keyspeed 2\" for the specified axes:",        // 9
    "  9 : Toggle Joystick velocity between \"Keyspeed\" 1 and 2 for:",             // 10
    "10 : Multifunction Wheel to \"fast\" (zwtravel 3)   by once pressing",         // 11
    "11 : Multifunction Wheel to \"slow\" (zwtravel 2)  by once pressing",          // 12
    "12 : Multifunction Wheel to default (zwtravel 1) by once pressing",            // 13
    "13 : Multifunction Wheel toggle between fast / default",                       // 14
    "14 : Multifunction Wheel toggle between slow / default",                       // 15
    "15 : Multifunction Wheel toggle between slow / fast / default",                // 16
    "16 : Multifunction Wheel \"Joystick\"                         while pressed",  // 17
    "17 : Multifunction Wheel toggle between NORLUME and positioning",              // 18
    "18 : Multifunction Wheel set to positioning (not to NORLUME)",                 // 19
    "19 : Multifunction Wheel set to NORLUME (not to positioning)",                 // 20
    "20 : Multifunction Wheel toggle between NORLUME fine / coarse",                // 21
    "21 : --",                                                                      // 22
    "22 : --",                                                                      // 23
    "23 : --",                                                                      // 24
    "24 : --",                                                                      // 25
    "25 : --",                                                                      // 26
    "26 : --",                                                                      // 27
    "27 : --",                                                                      // 28
    "28 : --",                                                                      // 29
    "29 : --",                                                                      // 30
    "30 : Abort a running move on all axes and also a running macro",               // 31
    "31 : Abort a running move with stopaccel on the specified axes:",              // 32
    "32 : Abort a running move with accel        on the specified axes:",           // 33
    "33 : --",                                                                      // 34
    "34 : --",                                                                      // 35
    "35 : Calibrate           (CAL) the specified axes:",                           // 36
    "36 : Range Measure (RM) the specified axes:",                                  // 37
    "37 : InitXY    sequence (CAL,RM,MOC) slow x-y order version",                  // 38
    "38 : InitXY 1 sequence (CAL,RM,MOC) fast simultan. version",                   // 39
    "39 : --",                                                                      // 40
    "40 : Move to Center Position (MOC X+Y)",                                       // 41
    "41 : Move to Center Position (MOC) of the specified axes:",                    // 42
    "42 : Move Relative by jump distances of \"snsj\"",                             // 43
    "43 : Move Relative by jump distances of \"snsj\" backwards (-)",               // 44
    "44 : Move Absolute to \"home\" position on the specified axes:",               // 45
    "45 : Move Absolute to \"prehome\" position on the specified axes:",            // 46
    "46 : Move Absolute via \"prehome\" to \"home\" on specified axes:",            // 47
    "47 : --",                                                                      // 48
    "48 : --",                                                                      // 49
    "49 : --",                                                                      // 50
    "50 : Remember the current axis positions",                                     // 51
    "51 : Move to the remembered positions (all axes)",                             // 52
    "52 : Move to the remembered positions on the specified axes:",                 // 53
    "53 : --",                                                                      // 54
    "54 : --",                                                                      // 55
    "55 : Take Snapshot (capture positions to snsa), sns must be 1",                // 56
    "56 : Move to first entry of the snapshot array (snsa)",                        // 57
    "57 : Move to last entry of the snapshot array (snsa)",                         // 58
    "58 : Move forward    through the snapshot positions (snsa)",                   // 59
    "59 : Move backward through the snapshot positions (snsa)",                     // 60
    "60 : --",                                                                      // 61
    "61 : --",                                                                      // 62
    "62 : --",                                                                      // 63
    "63 : --",                                                                      // 64
    "64 : Delete the entire snapshot array",                                        // 65
    "65 : Force a trigger pulse (if trigger is enabled)",                           // 66
    "66 : Enable manual trigger mode 102 and force a positive trigger",             // 67
    "67 : --",                                                                      // 68
    "68 : --",                                                                      // 69
    "69 : --",                                                                      // 70
    "70 : Execute MORVA ASCII command(s) defined by !keyfunctext",                  // 71
    "71 : Start a Macro",                                                           // 72
    "72 : Abort a running Macro",                                                   // 73
    "73 : --",                                                                      // 74
    "74 : --",                                                                      // 75
    "75 : QK Filter Wheel: Initialize",                                             // 76
    "76 : QK Filter Wheel: Move to 1st Filter Position",                            // 77
    "77 : QK Filter Wheel: Move to specified Filter Position:",                     // 78
    "78 : QK Filter Wheel: Move to next        filter (+)",                         // 79
    "79 : QK Filter Wheel: Move to previous filter (-)",                            // 80
    "80 : QK Objective Revolver: Initialize",                                       // 81
    "81 : QK Objective Revolver: Move to 1st Objective Position",                   // 82
    "82 : QK Objective Revolver: Move to specified Objective Position:",            // 83
    "83 : QK Objective Revolver: Move to next        objective (+)",                // 84
    "84 : QK Objective Revolver: Move to previous objective (-)",                   // 85
    "85 : QK Filter and Revolver: Initialize both",                                 // 86
    "86 : QK Filter and Revolver: Move both to the specified position:",            // 87
    "87 : --",                                                                      // 88
    "88 : --",                                                                      // 89
    "89 : --",                                                                      // 90
    "90 : Nikon FL-Turret: Initialize",                                             // 91
    "91 : Nikon FL-Turret: Move to 1st Turret Position",                            // 92
    "92 : Nikon FL-Turret: Move to specified Turret Position:",                     // 93
    "93 : Nikon FL-Turret: Move to next        turret (+)",                         // 94
    "94 : Nikon FL-Turret: Move to previous turret (-)",                            // 95
    "95 : Nikon FL-Turret: Open Shutter",                                           // 96
    "96 : Nikon FL-Turret: Close Shutter",                                          // 97
    "97 : Nikon FL-Turret: Continuous Mode On",                                     // 98
    "98 : Nikon FL-Turret: Continuous Mode Off",                                    // 99
    "99 : --",                                                                      // 100
    "100 : --",                                                                     // 101
    "101 : --",                                                                     // 102
    "102 : --",                                                                     // 103
    "103 : --",                                                                     // 104
    "104 : --",                                                                     // 105
    "105 : --",                                                                     // 106
    "106 : --",                                                                     // 107
    "107 : --",                                                                     // 108
    "108 : --",                                                                     // 109
    "109 : --",                                                                     // 110
    "110 : --",                                                                     // 111
    "111 : --",                                                                     // 112
    "112 : --",                                                                     // 113
    "113 : --",                                                                     // 114
    "114 : --",                                                                     // 115
    "115 : --",                                                                     // 116
    "116 : --",                                                                     // 117
    "117 : --",                                                                     // 118
    "118 : --",                                                                     // 119
    "119 : --",                                                                     // 120
    "120 : --",                                                                     // 121
    "121 : --",                                                                     // 122
    "122 : --",                                                                     // 123
    "123 : --",                                                                     // 124
    "124 : --",                                                                     // 125
    "125 : --",                                                                     // 126
    "126 : --",                                                                     // 127
    "127 : Reset the MORVA",                                                        // 128
}};

// Key-function list, firmware 1.826 and later.
const TextList<129> g_KeyFunctionListNewest = {{
    "-1 : No key function (neither keyfunc nor default), state readable",           // 0
    "  0 : Default key function of the MORVA",                                      // 1
    "  1 : HDI Disable / Enable toggle function (joy 0 / joy 2)",                   // 2
    "  2 : HDI Disable",                                                            // 3
    "  3 : HDI Enable",                                                             // 4
    "  4 : HDI axes disable (joydir) of specified axes:",                           // 5
    "  5 : HDI axes enable (joydir) of specified axes:",                            // 6
    "  6 : Set Joystick velocity to \"vel\" for the specified axes:",               // 7
    "  7 : Set Joystick velocity to \"Keyspeed 1\" for the specified axes:",        // 8
    "  8 : Set Joystick velocity to \"Keyspeed 2\" for the specified axes:",        // 9
    "  9 : Toggle Joystick velocity between \"Keyspeed\" 1 and 2 for:",             // 10
    "10 : Multifunction Wheel to \"fast\" (zwtravel 3)   by once pressing",         // 11
    "11 : Multifunction Wheel to \"slow\" (zwtravel 2)  by once pressing",          // 12
    "12 : Multifunction Wheel to default (zwtravel 1) by once pressing",            // 13
    "13 : Multifunction Wheel toggle between fast / default",                       // 14
    "14 : Multifunction Wheel toggle between slow / default",                       // 15
    "15 : Multifunction Wheel toggle between slow / fast / default",                // 16
    "16 : Multifunction Wheel \"Joystick\"                         while pressed",  // 17
    "17 : Multifunction Wheel toggle between NORLUME and positioning",              // 18
    "18 : Multifunction Wheel set to positioning (not to NORLUME)",                 // 19
    "19 : Multifunction Wheel set to NORLUME (not to positioning)",                 // 20
    "20 : Multifunction Wheel toggle between NORLUME fine / coarse",                // 21
    "21 : Toggle HDI between MORVA axes and Ovra/DRN3 axes",                        // 22
    "22 : --",                                                                      // 23
    "23 : --",                                                                      // 24
    "24 : --",                                                                      // 25
    "25 : --",                                                                      // 26
    "26 : --",                                                                      // 27
    "27 : --",                                                                      // 28
    "28 : --",                                                                      // 29
    "29 : --",                                                                      // 30
    "30 : Abort a running move on all axes and also a running macro",               // 31
    "31 : Abort a running move with stopaccel on the specified axes:",              // 32
    "32 : Abort a running move with accel        on the specified axes:",           // 33
    "33 : --",                                                                      // 34
    "34 : --",                                                                      // 35
    "35 : Calibrate           (CAL) the specified axes:",                           // 36
    "36 : Range Measure (RM) the specified axes:",                                  // 37
    "37 : InitXY    sequence (CAL,RM,MOC) slow x-y order version",                  // 38
    "38 : InitXY 1 sequence (CAL,RM,MOC) fast simultan. version",                   // 39
    "39 : --",                                                                      // 40
    "40 : Move to Center Position (MOC X+Y)",                                       // 41
    "41 : Move to Center Position (MOC) of the specified axes:",                    // 42
    "42 : Move Relative by jump distances of \"snsj\"",                             // 43
    "43 : Move Relative by jump distances of \"snsj\" backwards (-)",               // 44
    "44 : Move Absolute to \"home\" position on the specified axes:",               // 45
    "45 : Move Absolute to \"prehome\" position on the specified axes:",            // 46
    "46 : Move Absolute via \"prehome\" to \"home\" on specified axes:",            // 47
    "47 : --",                                                                      // 48
    "48 : --",                                                                      // 49
    "49 : --",                                                                      // 50
    "50 : Remember the current axis positions",                                     // 51
    "51 : Move to the remembered positions (all axes)",                             // 52
    "52 : Move to the remembered positions on the specified axes:",                 // 53
    "53 : Move / Remember / Delete / Delete All, move is on the specified axes:",   // 54
    "54 : --",                                                                      // 55
    "55 : Take Snapshot (capture positions to snsa), sns must be 1",                // 56
    "56 : Move to first entry of the snapshot array (snsa)",                        // 57
    "57 : Move to last entry of the snapshot array (snsa)",                         // 58
    "58 : Move forward    through the snapshot positions (snsa)",                   // 59
    "59 : Move backward through the snapshot positions (snsa)",                     // 60
    "60 : --",                                                                      // 61
    "61 : --",                                                                      // 62
    "62 : --",                                                                      // 63
    "63 : --",                                                                      // 64
    "64 : Delete the entire snapshot array",                                        // 65
    "65 : Force a trigger pulse (if trigger is enabled)",                           // 66
    "66 : Enable manual trigger mode 102 and force a positive trigger",             // 67
    "67 : --",                                                                      // 68
    "68 : --",                                                                      // 69
    "69 : --",                                                                      // 70
    "70 : Execute MORVA ASCII command(s) defined by !keyfunctext",                  // 71
    "71 : Start a Macro",                                                           // 72
    "72 : Abort a running Macro",                                                   // 73
    "73 : --",                                                                      // 74
    "74 : --",                                                                      // 75
    "75 : QK Filter Wheel: Initialize",                                             // 76
    "76 : QK Filter Wheel: Move to 1st Filter Position",                            // 77
    "77 : QK Filter Wheel: Move to specified Filter Position:",                     // 78
    "78 : QK Filter Wheel: Move to next        filter (+)",                         // 79
    "79 : QK Filter Wheel: Move to previous filter (-)",                            // 80
    "80 : QK Objective Revolver: Initialize",                                       // 81
    "81 : QK Objective Revolver: Move to 1st Objective Position",                   // 82
    "82 : QK Objective Revolver: Move to specified Objective Position:",            // 83
    "83 : QK Objective Revolver: Move to next        objective (+)",                // 84
    "84 : QK Objective Revolver: Move to previous objective (-)",                   // 85
    "85 : QK Filter and Revolver: Initialize both",                                 // 86
    "86 : QK Filter and Revolver: Move both to the specified position:",            // 87
    "87 : --",                                                                      // 88
    "88 : --",                                                                      // 89
    "89 : --",                                                                      // 90
    "90 : Nikon FL-Turret: Initialize",                                             // 91
    "91 : Nikon FL-Turret: Move to 1st Turret Position",                            // 92
    "92 : Nikon FL-Turret: Move to specified Turret Position:",                     // 93
    "93 : Nikon FL-Turret: Move to next        turret (+)",                         // 94
    "94 : Nikon FL-Turret: Move to previous turret (-)",                            // 95
    "95 : Nikon FL-Turret: Open Shutter",                                           // 96
    "96 : Nikon FL-Turret: Close Shutter",                                          // 97
    "97 : Nikon FL-Turret: Continuous Mode On",                                     // 98
    "98 : Nikon FL-Turret: Continuous Mode Off",                                    // 99
    "99 : --",                                                                      // 100
    "100 : --",                                                                     // 101
    "101 : --",                                                                     // 102
    "102 : --",                                                                     // 103
    "103 : --",                                                                     // 104
    "104 : --",                                                                     // 105
    "105 : --",                                                                     // 106
    "106 : --",                                                                     // 107
    "107 : --",                                                                     // 108
    "108 : --",                                                                     // 109
    "109 : --",                                                                     // 110
    "110 : --",                                                                     // 111
    "111 : --",                                                                     // 112
    "112 : --",                                                                     // 113
    "113 : --",                                                                     // 114
    "114 : --",                                                                     // 115
    "115 : --",                                                                     // 116
    "116 : --",                                                                     // 117
    "117 : --",                                                                     // 118
    "118 : --",                                                                     // 119
    "119 : --",                                                                     // 120
    "120 : --",                                                                     // 121
    "121 : --",                                                                     // 122
    "122 : --",                                                                     // 123
    "123 : --",                                                                     // 124
    "124 : --",                                                                     // 125
    "125 : --",                                                                     // 126
    "126 : --",                                                                     // 127
    "127 : Reset the MORVA",                                                        // 128
}};
