// Texts of the operating tools: manual move, terminal, meander, position list, slide loader.
// Every entry is fixed: code refers to the entries by number.
#include "app/text_tables.h"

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
        "Positionieren",             // 0
        "",                          // 1 (no text yet)
        "Fahren",                    // 2
        "",                          // 3 (no text yet)
        "",                          // 4 (no text yet)
        "",                          // 5 (no text yet)
        "",                          // 6 (no text yet)
        "",                          // 7 (no text yet)
        "",                          // 8 (no text yet)
        "Pitch messen",              // 9
        "",                          // 10 (no text yet)
        "",                          // 11 (no text yet)
        "Pos -> Home",               // 12
        "",                          // 13 (no text yet)
        "Nullpunkt",                 // 14
        "Tasten-Joystick Funktion",  // 15
        "",                          // 16 (no text yet)
        "Konstant",                  // 17
        "",                          // 18 (no text yet)
        "",                          // 19 (no text yet)
        "",                          // 20 (no text yet)
        "OK",                        // 21
        "Abbruch",                   // 22
        "U/s",                       // 23
        "mm/s",                      // 24
        "",                          // 25 (no text yet)
        "",                          // 26 (no text yet)
        "",                          // 27 (no text yet)
        "",                          // 28 (no text yet)
        "",                          // 29 (no text yet)
        "",                          // 30 (no text yet)
        "",                          // 31 (no text yet)
        "",                          // 32 (no text yet)
        "",                          // 33 (no text yet)
    },
    // French
    {
        "Positionnage",              // 0
        "",                          // 1 (no text yet)
        "Déplacer",                  // 2
        "",                          // 3 (no text yet)
        "",                          // 4 (no text yet)
        "",                          // 5 (no text yet)
        "",                          // 6 (no text yet)
        "",                          // 7 (no text yet)
        "",                          // 8 (no text yet)
        "Métrer Pitch",              // 9
        "",                          // 10 (no text yet)
        "",                          // 11 (no text yet)
        "Lire Home",                 // 12
        "",                          // 13 (no text yet)
        "Set Zero",                  // 14
        "Cursor-Joystick Function",  // 15
        "",                          // 16 (no text yet)
        "Continu",                   // 17
        "",                          // 18 (no text yet)
        "",                          // 19 (no text yet)
        "",                          // 20 (no text yet)
        "Confirmer",                 // 21
        "Annuler",                   // 22
        "rév/s",                     // 23
        "mm/s",                      // 24
        "",                          // 25 (no text yet)
        "",                          // 26 (no text yet)
        "",                          // 27 (no text yet)
        "",                          // 28 (no text yet)
        "",                          // 29 (no text yet)
        "",                          // 30 (no text yet)
        "",                          // 31 (no text yet)
        "",                          // 32 (no text yet)
        "",                          // 33 (no text yet)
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
        "",                              // 0 (no text yet)
        "",                              // 1 (no text yet)
        "",                              // 2 (no text yet)
        "Mäander starten",               // 3
        "",                              // 4 (no text yet)
        "",                              // 5 (no text yet)
        "",                              // 6 (no text yet)
        "",                              // 7 (no text yet)
        "",                              // 8 (no text yet)
        "",                              // 9 (no text yet)
        "",                              // 10 (no text yet)
        "",                              // 11 (no text yet)
        "",                              // 12 (no text yet)
        "",                              // 13 (no text yet)
        "",                              // 14 (no text yet)
        "",                              // 15 (no text yet)
        "",                              // 16 (no text yet)
        "Joystick verwenden",            // 17
        "",                              // 18 (no text yet)
        "",                              // 19 (no text yet)
        "",                              // 20 (no text yet)
        "",                              // 21 (no text yet)
        "",                              // 22 (no text yet)
        "",                              // 23 (no text yet)
        "Startposition jetzt anfahren",  // 24
    },
    // French
    {
        "",                        // 0 (no text yet)
        "",                        // 1 (no text yet)
        "",                        // 2 (no text yet)
        "Lancer Méandre",          // 3
        "",                        // 4 (no text yet)
        "",                        // 5 (no text yet)
        "",                        // 6 (no text yet)
        "",                        // 7 (no text yet)
        "",                        // 8 (no text yet)
        "",                        // 9 (no text yet)
        "",                        // 10 (no text yet)
        "",                        // 11 (no text yet)
        "",                        // 12 (no text yet)
        "",                        // 13 (no text yet)
        "",                        // 14 (no text yet)
        "",                        // 15 (no text yet)
        "",                        // 16 (no text yet)
        "",                        // 17 (no text yet)
        "",                        // 18 (no text yet)
        "",                        // 19 (no text yet)
        "",                        // 20 (no text yet)
        "",                        // 21 (no text yet)
        "",                        // 22 (no text yet)
        "Edge sensitive",          // 23
        "Return to startpos now",  // 24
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
        "",                                   // 0 (no text yet)
        "Zeile einfügen",                     // 1
        "",                                   // 2 (no text yet)
        "",                                   // 3 (no text yet)
        "",                                   // 4 (no text yet)
        "",                                   // 5 (no text yet)
        "",                                   // 6 (no text yet)
        "",                                   // 7 (no text yet)
        "",                                   // 8 (no text yet)
        "--> MORVA SnapShot Array auslesen",  // 9
        "",                                   // 10 (no text yet)
        "",                                   // 11 (no text yet)
        "",                                   // 12 (no text yet)
        "",                                   // 13 (no text yet)
        "",                                   // 14 (no text yet)
        "",                                   // 15 (no text yet)
        "",                                   // 16 (no text yet)
        "Starten",                            // 17
        "",                                   // 18 (no text yet)
        "Abbrechen",                          // 19
    },
    // French
    {
        "",                      // 0 (no text yet)
        "",                      // 1 (no text yet)
        "",                      // 2 (no text yet)
        "",                      // 3 (no text yet)
        "",                      // 4 (no text yet)
        "",                      // 5 (no text yet)
        "",                      // 6 (no text yet)
        "",                      // 7 (no text yet)
        "",                      // 8 (no text yet)
        "",                      // 9 (no text yet)
        "",                      // 10 (no text yet)
        "",                      // 11 (no text yet)
        "",                      // 12 (no text yet)
        "",                      // 13 (no text yet)
        "",                      // 14 (no text yet)
        "",                      // 15 (no text yet)
        "Move on double click",  // 16
        "Lancer",                // 17
        "",                      // 18 (no text yet)
        "Annuler",               // 19
    },
}}};

// Read / Write / Store / Clear, ETS and slide-loader service texts.
const TextTable<32> g_TextLoader = {{{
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
    },
    // German
    {
        "Steuerung auslesen",                                   // 0
        "",                                                     // 1 (no text yet)
        "",                                                     // 2 (no text yet)
        "",                                                     // 3 (no text yet)
        "",                                                     // 4 (no text yet)
        "",                                                     // 5 (no text yet)
        "",                                                     // 6 (no text yet)
        "",                                                     // 7 (no text yet)
        "",                                                     // 8 (no text yet)
        "",                                                     // 9 (no text yet)
        "",                                                     // 10 (no text yet)
        "",                                                     // 11 (no text yet)
        "",                                                     // 12 (no text yet)
        "INIT Sequenz",                                         // 13
        "",                                                     // 14 (no text yet)
        "",                                                     // 15 (no text yet)
        "",                                                     // 16 (no text yet)
        "",                                                     // 17 (no text yet)
        "",                                                     // 18 (no text yet)
        "",                                                     // 19 (no text yet)
        "",                                                     // 20 (no text yet)
        "",                                                     // 21 (no text yet)
        "",                                                     // 22 (no text yet)
        "",                                                     // 23 (no text yet)
        "",                                                     // 24 (no text yet)
        "",                                                     // 25 (no text yet)
        "",                                                     // 26 (no text yet)
        "",                                                     // 27 (no text yet)
        "",                                                     // 28 (no text yet)
        "",                                                     // 29 (no text yet)
        "",                                                     // 30 (no text yet)
        "Fehler beim aktivieren des manuellen Einstellmodus.",  // 31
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
    },
}}};
