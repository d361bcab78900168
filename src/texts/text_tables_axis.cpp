// Texts of the axis, encoder and closed-loop setup pages and the oscilloscope.
// Every entry is fixed: code refers to the entries by number.
#include "texts/text_tables.h"

// Closed-loop and CAL start-up mode choices.
const TextTable<6> g_TextStartupModes = {{{
    // English
    {
        "0 [Default: Zero position and closed loop after cal]*",    // 0
        "1 [Closed loop and zero position from power on]",          // 1
        "2 [Closed loop from power-up, zero position set by cal]",  // 2
        "3 [Independent measuring system, no closed loop]",         // 3
        "4 [Automatic CAL move after power on]",                    // 4
        "5 [Restored positions at power on]",                       // 5
    },
    // German
    {
        "0 [Default: Nullpunkt und Closed Loop durch CAL]*",      // 0
        "1 [Closed Loop und Nullpunkt beim Einschalten]",         // 1
        "2 [Closed Loop beim Einschalten, Nullpunkt durch CAL]",  // 2
        "3 [Unabhängiges Messsystem, kein Closed Loop]",          // 3
        "4 [Automatische CAL Fahrt beim Einschalten]",            // 4
        "5 [Position beim Einschalten wiederherstellen]",         // 5
    },
    // French
    {
        "0 [Default: Zero position and closed loop after cal]*",    // 0
        "1 [Closed loop and zero position from power on]",          // 1
        "2 [Closed loop from power-up, zero position set by cal]",  // 2
        "3 [Independent measuring system, no closed loop]",         // 3
        "4 [Automatic CAL move after power on]",                    // 4
        "5 [Restored positions at power on]",                       // 5
    },
}}};

// Axis setup pages.
const TextTable<112> g_TextAxisSetup = {{{
    // English
    {
        "Axis Setup",                                                                         // 0
        "Limits",                                                                             // 1
        "Switched Off",                                                                       // 2
        "Disabled",                                                                           // 3
        "On",                                                                                 // 4
        "Caution: Previous Controller Settings will be overwritten!",                         // 5
        "Save Settings",                                                                      // 6
        "Read Axis",                                                                          // 7
        "Defaults",                                                                           // 8
        "Copy Axis",                                                                          // 9
        "Write to Controller",                                                                // 10
        "Store in Controller",                                                                // 11
        "Copy to X-Axis",                                                                     // 12
        "Copy to Y-Axis",                                                                     // 13
        "Copy to Z-Axis",                                                                     // 14
        "Copy to A-Axis",                                                                     // 15
        "Copy to all Axes",                                                                   // 16
        "Copy to nothing / Cancel",                                                           // 17
        "Current MORVA Settings --> ETS",                                                     // 18
        "Current X Axis Settings --> ETS",                                                    // 19
        "Current Y Axis Settings --> ETS",                                                    // 20
        "Current Z Axis Settings --> ETS",                                                    // 21
        "Current A Axis Settings --> ETS",                                                    // 22
        "Current X Position --> Lock Pos",                                                    // 23
        "Current Y Position --> Lock Pos",                                                    // 24
        "Current Z Position --> Lock Pos",                                                    // 25
        "Current A Position --> Lock Pos",                                                    // 26
        "Current X Position --> Pos. Shift",                                                  // 27
        "Current Y Position --> Pos. Shift",                                                  // 28
        "Current Z Position --> Pos. Shift",                                                  // 29
        "Current A Position --> Pos. Shift",                                                  // 30
        "Current X Limits --> Axis Length",                                                   // 31
        "Current Y Limits --> Axis Length",                                                   // 32
        "Current Z Limits --> Axis Length",                                                   // 33
        "Current A Limits --> Axis Length",                                                   // 34
        "Clear ETS X Axis Values",                                                            // 35
        "Clear ETS Y Axis Values",                                                            // 36
        "Clear ETS Z Axis Values",                                                            // 37
        "Clear ETS A Axis Values",                                                            // 38
        "Limit Switches >",                                                                   // 39
        "Axis Setup >",                                                                       // 40
        "Axis:",                                                                              // 41
        "Active",                                                                             // 42
        "Measuring Unit:",                                                                    // 43
        "Gear Factor:",                                                                       // 44
        "Spindle Pitch:",                                                                     // 45
        "Required !",                                                                         // 46
        "Axis Direction:",                                                                    // 47
        "Reversed",                                                                           // 48
        "Extended Mode:",                                                                     // 49
        "Velocity:",                                                                          // 50
        "Accel | Stop Accel:",                                                                // 51
        "Jerk:",                                                                              // 52
        "Secure Velocity:",                                                                   // 53
        "Motor Current:",                                                                     // 54
        "Reduction to:",                                                                      // 55
        "Reduction Delay:",                                                                   // 56
        "Motor Steps:",                                                                       // 57
        "Motor Table:",                                                                       // 58
        "Max. Cur:",                                                                          // 59
        "Backlash:",                                                                          // 60
        "Dim0 Resolution:",                                                                   // 61
        "CAL Switch Type:",                                                                   // 62
        "RM Switch Type:",                                                                    // 63
        "Swap\rCAL<->RM",                                                                     // 64
        "CAL Required:",                                                                      // 65
        "Keep RM:",                                                                           // 66
        "CAL/RM Direction:",                                                                  // 67
        "Pos. Offset CAL:",                                                                   // 68
        "Pos. Offset RM:",                                                                    // 69
        "Soft Limits:",                                                                       // 70
        "Enabled",                                                                            // 71
        "Lower Soft Limit",                                                                   // 72
        "Upper Soft Limit",                                                                   // 73
        "Switch Relieve Vel:",                                                                // 74
        "Edit Soft-Limits",                                                                   // 75
        "Controller version does not support this Feature!",                                  // 76
        "Axis Limitations (for INI file only, not used for the MORVA controller)",            // 77
        "Max. Velocity:",                                                                     // 78
        "Max. Acceleration:",                                                                 // 79
        "Reminder:\r\n\r\nWrong assignment of the end switches\r\n\r\ncan damage the axis!",  // 80
        "Swap Endswitch Assignment",                                                          // 81
        "Read",                                                                               // 82
        "Send!",                                                                              // 83
        "0 Linear Axis (default)",                                                            // 84
        "1 Shortest turn",                                                                    // 85
        "2 Positive turn",                                                                    // 86
        "3 Negative turn",                                                                    // 87
        "4 No zero crossing",                                                                 // 88
        "Linear",                                                                             // 89
        "S-Curve",                                                                            // 90
        "S-Curve Jerk Limited",                                                               // 91
        "Jerk Control",                                                                       // 92
        "(not supported)",                                                                    // 93
        "Pos. Shift:",                                                                        // 94
        "CAL Direction:",                                                                     // 95
        "REF Direction:",                                                                     // 96
        "Positive",                                                                           // 97
        "0 - CAL to E0 (default)",                                                            // 98
        "1 - CAL to EE (NOT AVAILABLE)",                                                      // 99
        "2 - CAL to Center-Ref (switch active at lower position)",                            // 100
        "3 - CAL to Center-Ref (switch active at upper position)",                            // 101
        "4 - CAL to Center-Ref + move to axis center (switch active at lower position)",      // 102
        "5 - CAL to Center-Ref + move to axis center (switch active at upper position)",      // 103
        "6 - CAL to Center-Ref + move to pos 0 (switch active at lower position)",            // 104
        "7 - CAL to Center-Ref + move to pos 0 (switch active at upper position)",            // 105
        "8 - Reserved",                                                                       // 106
        "9 - Reserved",                                                                       // 107
        "Limmode X..A:",                                                                      // 108
        "0: Default Limit Mode - Stop at limits if enabled",                                  // 109
        "1: Do not execute moves that exceed limits",                                         // 110
        "2: Only report limited axes in the reply (L instead of @)",                          // 111
    },
    // German
    {
        "Achsparameter",                                                        // 0
        "Endschalter",                                                          // 1
        "Ausgeschaltet",                                                        // 2
        "Deaktiviert",                                                          // 3
        "An",                                                                   // 4
        "Achtung: Frühere Einstellungen werden überschrieben!",                 // 5
        "Konfiguration speichern",                                              // 6
        "Achse auslesen",                                                       // 7
        "Standardwerte",                                                        // 8
        "Achse kopieren",                                                       // 9
        "An Steuerung senden",                                                  // 10
        "In Steuerung speichern",                                               // 11
        "Auf X-Achse kopieren",                                                 // 12
        "Auf Y-Achse kopieren",                                                 // 13
        "Auf Z-Achse kopieren",                                                 // 14
        "Auf A-Achse kopieren",                                                 // 15
        "Auf alle Achsen kopieren",                                             // 16
        "Nicht kopieren / Abbruch",                                             // 17
        "Aktuelle MORVA Einstellungen --> ETS",                                 // 18
        "Aktuelle Einstellungen X-Achse --> ETS",                               // 19
        "Aktuelle Einstellungen Y-Achse --> ETS",                               // 20
        "Aktuelle Einstellungen Z-Achse --> ETS",                               // 21
        "Aktuelle Einstellungen A-Achse --> ETS",                               // 22
        "Aktuelle X Position --> Lock Pos",                                     // 23
        "Aktuelle Y Position --> Lock Pos",                                     // 24
        "Aktuelle Z Position --> Lock Pos",                                     // 25
        "Aktuelle A Position --> Lock Pos",                                     // 26
        "Aktuelle X Position --> Pos. Shift",                                   // 27
        "Aktuelle Y Position --> Pos. Shift",                                   // 28
        "Aktuelle Z Position --> Pos. Shift",                                   // 29
        "Aktuelle A Position --> Pos. Shift",                                   // 30
        "Aktuelle X Limits --> Achslänge",                                      // 31
        "Aktuelle Y Limits --> Achslänge",                                      // 32
        "Aktuelle Z Limits --> Achslänge",                                      // 33
        "Aktuelle A Limits --> Achslänge",                                      // 34
        "ETS Werte der X-Achse löschen",                                        // 35
        "ETS Werte der Y-Achse löschen",                                        // 36
        "ETS Werte der Z-Achse löschen",                                        // 37
        "ETS Werte der A-Achse löschen",                                        // 38
        "Endschalter >",                                                        // 39
        "Achsparameter >",                                                      // 40
        "Achse:",                                                               // 41
        "Aktiv",                                                                // 42
        "Maßeinheit:",                                                          // 43
        "Getriebe-Faktor:",                                                     // 44
        "Spindelsteigung:",                                                     // 45
        "Erforderlich !",                                                       // 46
        "Achsrichtung:",                                                        // 47
        "Umgekehrt",                                                            // 48
        "Erweiterter Modus:",                                                   // 49
        "Geschwindigkeit:",                                                     // 50
        "Beschl. | Stopp-Beschl.:",                                             // 51
        "Ruck:",                                                                // 52
        "Sichere Geschw.:",                                                     // 53
        "Motorstrom:",                                                          // 54
        "Absenkung auf:",                                                       // 55
        "Absenk-Verzögerung:",                                                  // 56
        "Motorschritte:",                                                       // 57
        "Motortabelle:",                                                        // 58
        "Max. Strom:",                                                          // 59
        "Umkehrspiel:",                                                         // 60
        "Dim0 Auflösung:",                                                      // 61
        "CAL Schaltertyp:",                                                     // 62
        "RM Schaltertyp:",                                                      // 63
        "Tausche\rCAL<->RM",                                                    // 64
        "CAL erforderlich:",                                                    // 65
        "RM beibehalten:",                                                      // 66
        "CAL/RM Richtung:",                                                     // 67
        "Pos. Offset CAL:",                                                     // 68
        "Pos. Offset RM:",                                                      // 69
        "Soft-Limits:",                                                         // 70
        "Aktiviert",                                                            // 71
        "Unteres Soft-Limit",                                                   // 72
        "Oberes Soft-Limit",                                                    // 73
        "Freifahr-Geschw.:",                                                    // 74
        "Soft-Limits bearbeiten",                                               // 75
        "Diese Funktion wird von der Controller-Version nicht unterstützt!",    // 76
        "Achs-Einschränkungen (nur für INI-Datei, von MORVA nicht verwendet)",  // 77
        "Max. Geschwindigkeit:",                                                // 78
        "Max. Beschleunigung:",                                                 // 79
        "Warnung:\r\n\r\nEine falsche Zuordnung der E0/EE Endschalter\r\n\r\nkann zu einer Beschädigung der "
        "Achse führen!",                                                                      // 80
        "Endschalterzuordnung tauschen",                                                      // 81
        "Auslesen",                                                                           // 82
        "Senden!",                                                                            // 83
        "0 Linear-Achse (Standard)",                                                          // 84
        "1 Kürzester Weg",                                                                    // 85
        "2 Positive Drehung",                                                                 // 86
        "3 Negative Drehung",                                                                 // 87
        "4 Kein Nulldurchgang",                                                               // 88
        "Linear",                                                                             // 89
        "S-Kurve",                                                                            // 90
        "S-Kurve ruckbegrenzt",                                                               // 91
        "Ruck-Regelung",                                                                      // 92
        "(nicht unterstützt)",                                                                // 93
        "Pos. Verschiebung:",                                                                 // 94
        "CAL Richtung:",                                                                      // 95
        "REF Richtung:",                                                                      // 96
        "Positiv",                                                                            // 97
        "0 - CAL nach E0 (Standard)",                                                         // 98
        "1 - CAL nach EE (NICHT VERFÜGBAR)",                                                  // 99
        "2 - CAL auf Mitten-Ref (Schalter aktiv an unterer Position)",                        // 100
        "3 - CAL auf Mitten-Ref (Schalter aktiv an oberer Position)",                         // 101
        "4 - CAL auf Mitten-Ref + Fahrt zur Achsmitte (Schalter aktiv an unterer Position)",  // 102
        "5 - CAL auf Mitten-Ref + Fahrt zur Achsmitte (Schalter aktiv an oberer Position)",   // 103
        "6 - CAL auf Mitten-Ref + Fahrt auf Pos 0 (Schalter aktiv an unterer Position)",      // 104
        "7 - CAL auf Mitten-Ref + Fahrt auf Pos 0 (Schalter aktiv an oberer Position)",       // 105
        "8 - Reserviert",                                                                     // 106
        "9 - Reserviert",                                                                     // 107
        "Limit-Modus X..A:",                                                                  // 108
        "0: Standard Limit-Modus - Stopp an den Limits wenn aktiviert",                       // 109
        "1: Fahrten über die Limits hinaus nicht ausführen",                                  // 110
        "2: Lediglich melden, dass Achse(n) durch Limits begrenzt wurden (L anstelle @)",     // 111
    },
    // French
    {
        "Paramètres axe des",                                                                 // 0
        "Limite",                                                                             // 1
        "Éteint",                                                                             // 2
        "Désactivé",                                                                          // 3
        "En marche",                                                                          // 4
        "Caution: Previous Controller Settings will be overwritten!",                         // 5
        "Enregistrer paramètres",                                                             // 6
        "Lire l'axe",                                                                         // 7
        "État de base",                                                                       // 8
        "Copier l'axe",                                                                       // 9
        "Envoyer\nparamètres",                                                                // 10
        "Enregistrer\nparamètres",                                                            // 11
        "Copier vers l'axe X",                                                                // 12
        "Copier vers l'axe Y",                                                                // 13
        "Copier vers l'axe Z",                                                                // 14
        "Copier vers l'axe A",                                                                // 15
        "Copier vers tous les axes",                                                          // 16
        "Faire rien",                                                                         // 17
        "Paramètres MORVA actuels --> ETS",                                                   // 18
        "Paramètres actuels axe X --> ETS",                                                   // 19
        "Paramètres actuels axe Y --> ETS",                                                   // 20
        "Paramètres actuels axe Z --> ETS",                                                   // 21
        "Paramètres actuels axe A --> ETS",                                                   // 22
        "Current X Position --> Lock Pos",                                                    // 23
        "Current Y Position --> Lock Pos",                                                    // 24
        "Current Z Position --> Lock Pos",                                                    // 25
        "Current A Position --> Lock Pos",                                                    // 26
        "Current X Position --> Pos. Shift",                                                  // 27
        "Current Y Position --> Pos. Shift",                                                  // 28
        "Current Z Position --> Pos. Shift",                                                  // 29
        "Current A Position --> Pos. Shift",                                                  // 30
        "Current X Limits --> Axis Length",                                                   // 31
        "Current Y Limits --> Axis Length",                                                   // 32
        "Current Z Limits --> Axis Length",                                                   // 33
        "Current A Limits --> Axis Length",                                                   // 34
        "Clear ETS X Axis Values",                                                            // 35
        "Clear ETS Y Axis Values",                                                            // 36
        "Clear ETS Z Axis Values",                                                            // 37
        "Clear ETS A Axis Values",                                                            // 38
        "Limit Switches >",                                                                   // 39
        "Axis Setup >",                                                                       // 40
        "Axe:",                                                                               // 41
        "Actif",                                                                              // 42
        "Measuring Unit:",                                                                    // 43
        "Gear Factor:",                                                                       // 44
        "Spindle Pitch:",                                                                     // 45
        "Required !",                                                                         // 46
        "Axis Direction:",                                                                    // 47
        "Reversed",                                                                           // 48
        "Extended Mode:",                                                                     // 49
        "Vitesse:",                                                                           // 50
        "Accél. | Accél. arrêt:",                                                             // 51
        "Jerk:",                                                                              // 52
        "Vitesse sécurité:",                                                                  // 53
        "Courant moteur:",                                                                    // 54
        "Reduction to:",                                                                      // 55
        "Reduction Delay:",                                                                   // 56
        "Motor Steps:",                                                                       // 57
        "Motor Table:",                                                                       // 58
        "Max. Cur:",                                                                          // 59
        "Backlash:",                                                                          // 60
        "Dim0 Resolution:",                                                                   // 61
        "CAL Switch Type:",                                                                   // 62
        "RM Switch Type:",                                                                    // 63
        "Swap\rCAL<->RM",                                                                     // 64
        "CAL Required:",                                                                      // 65
        "Keep RM:",                                                                           // 66
        "CAL/RM Direction:",                                                                  // 67
        "Pos. Offset CAL:",                                                                   // 68
        "Pos. Offset RM:",                                                                    // 69
        "Soft Limits:",                                                                       // 70
        "Enabled",                                                                            // 71
        "Limite logicielle inf.",                                                             // 72
        "Limite logicielle sup.",                                                             // 73
        "Switch Relieve Vel:",                                                                // 74
        "Edit Soft-Limits",                                                                   // 75
        "Cette fonction n'est pas disponible!",                                               // 76
        "Axis Limitations (for INI file only, not used for the MORVA controller)",            // 77
        "Max. Velocity:",                                                                     // 78
        "Max. Acceleration:",                                                                 // 79
        "Reminder:\r\n\r\nWrong assignment of the end switches\r\n\r\ncan damage the axis!",  // 80
        "Swap Endswitch Assignment",                                                          // 81
        "Read",                                                                               // 82
        "Send!",                                                                              // 83
        "0 Linear Axis (default)",                                                            // 84
        "1 Shortest turn",                                                                    // 85
        "2 Positive turn",                                                                    // 86
        "3 Negative turn",                                                                    // 87
        "4 No zero crossing",                                                                 // 88
        "Linear",                                                                             // 89
        "S-Curve",                                                                            // 90
        "S-Curve Jerk Limited",                                                               // 91
        "Jerk Control",                                                                       // 92
        "(not supported)",                                                                    // 93
        "Pos. Shift:",                                                                        // 94
        "CAL Direction:",                                                                     // 95
        "REF Direction:",                                                                     // 96
        "Positive",                                                                           // 97
        "0 - CAL to E0 (default)",                                                            // 98
        "1 - CAL to EE (NOT AVAILABLE)",                                                      // 99
        "2 - CAL to Center-Ref (switch active at lower position)",                            // 100
        "3 - CAL to Center-Ref (switch active at upper position)",                            // 101
        "4 - CAL to Center-Ref + move to axis center (switch active at lower position)",      // 102
        "5 - CAL to Center-Ref + move to axis center (switch active at upper position)",      // 103
        "6 - CAL to Center-Ref + move to pos 0 (switch active at lower position)",            // 104
        "7 - CAL to Center-Ref + move to pos 0 (switch active at upper position)",            // 105
        "8 - Reserved",                                                                       // 106
        "9 - Reserved",                                                                       // 107
        "Limmode X..A:",                                                                      // 108
        "0: Default Limit Mode - Stop at limits if enabled",                                  // 109
        "1: Do not execute moves that exceed limits",                                         // 110
        "2: Only report limited axes in the reply (L instead of @)",                          // 111
    },
}}};

// Closed-loop, lock-in range and encoder option texts.
const TextTable<47> g_TextClosedLoopEncoder = {{{
    // English
    {
        "0: Off",                                                        // 0
        "1: Until Target (option)",                                      // 1
        "2: ON (default closed loop mode)",                              // 2
        "3: Until Target (same as 1)",                                   // 3
        "4: On (same as 2)",                                             // 4
        "3: Until Target (reduced current)",                             // 5
        "4: On (reduced current)",                                       // 6
        "Target Window",                                                 // 7
        "Target Win. Delay",                                             // 8
        "0 Lock-In Range: Ignore (default)",                             // 9
        "1 Lock-In Range: Slow Closed Loop while outside",               // 10
        "2 Lock-In Range: No Closed Loop while outside",                 // 11
        "3 Lock-In Range: Turn Closed Loop Off when once outside",       // 12
        "4 Lock-In Range: Enter Sticky Stop Mode when once outside",     // 13
        "5 Lock-In Range: Turn Off Power Amplifiers when once outside",  // 14
        "Lock-In Range",                                                 // 15
        "Encoder",                                                       // 16
        "1Vpp",                                                          // 17
        "MR",                                                            // 18
        "RS422 TTL",                                                     // 19
        "RS422 TTL CFG0",                                                // 20
        "Universal",                                                     // 21
        "Absolute/Universal",                                            // 22
        "Absolute",                                                      // 23
        "Unknown",                                                       // 24
        "Referencing",                                                   // 25
        "Search Velocity",                                               // 26
        "0: No Reference Mark",                                          // 27
        "1: Single Ref",                                                 // 28
        "2: Teached-In Encoder Incremental Signal",                      // 29
        "3: Teached-In Motor-Step Position",                             // 30
        "4: Reserved",                                                   // 31
        "5: Reserved",                                                   // 32
        "Cancel / do nothing",                                           // 33
        "Read from Controller",                                          // 34
        "Write to Controller",                                           // 35
        "Store in Controller",                                           // 36
        "ACTIVE",                                                        // 37
        "Type",                                                          // 38
        "Type (by ETS)",                                                 // 39
        "Signal Period",                                                 // 40
        "Counting Direction",                                            // 41
        "NAS Error Signal",                                              // 42
        "Factor",                                                        // 43
        "@ move",                                                        // 44
        "@ idle",                                                        // 45
        "Position Shift",                                                // 46
    },
    // German
    {
        "0: Aus",                                                         // 0
        "1: Bis Fenster (Option)",                                        // 1
        "2: AN (Standard Betriebsart)",                                   // 2
        "3: Bis Fenster (identisch zu 1)",                                // 3
        "4: AN (identisch zu 2)",                                         // 4
        "3: Bis Fenster (Strom reduziert)",                               // 5
        "4: An (Strom reduziert)",                                        // 6
        "Zielfenster",                                                    // 7
        "Zielfenster Delay",                                              // 8
        "0 Fangbereich: Ignorieren (Standard)",                           // 9
        "1 Fangbereich: Langsamer Closed Loop während ausserhalb",        // 10
        "2 Fangbereich: Closed Loop aus während ausserhalb",              // 11
        "3 Fangbereich: Closed Loop ausschalten wenn einmal ausserhalb",  // 12
        "4 Fangbereich: Stopzustand wenn einmal ausserhalb",              // 13
        "5 Fangbereich: Endstufen abschalten wenn einmal ausserhalb",     // 14
        "Fangbereich",                                                    // 15
        "Encoder",                                                        // 16
        "1Vss",                                                           // 17
        "MR",                                                             // 18
        "RS422 TTL",                                                      // 19
        "RS422 TTL CFG0",                                                 // 20
        "Universell",                                                     // 21
        "Absolut/Universell",                                             // 22
        "Absolut",                                                        // 23
        "Unbekannt",                                                      // 24
        "Referenzieren",                                                  // 25
        "Suchgeschwindigkeit",                                            // 26
        "0: Keine Referenzmarke",                                         // 27
        "1: Eine Ref",                                                    // 28
        "2: Angelerntes Encoder Inkrementalsignal",                       // 29
        "3: Angelernte Motor-Schritt Position",                           // 30
        "4: Reserviert",                                                  // 31
        "5: Reserviert",                                                  // 32
        "Abbruch / keine Aktion",                                         // 33
        "Steuerung auslesen",                                             // 34
        "An Steuerung senden",                                            // 35
        "In Steuerung speichern",                                         // 36
        "AKTIV",                                                          // 37
        "Typ",                                                            // 38
        "Typ (von ETS)",                                                  // 39
        "Signal-Periode",                                                 // 40
        "Zählrichtung",                                                   // 41
        "NAS Fehlersignal",                                               // 42
        "Faktor",                                                         // 43
        "@ move",                                                         // 44
        "@ idle",                                                         // 45
        "Pos. Verschiebung",                                              // 46
    },
    // French
    {
        "0: Inactif",                                                    // 0
        "1: Jusque but",                                                 // 1
        "2: En marche",                                                  // 2
        "3: Jusque but (identique à 1)",                                 // 3
        "4: En marche (identique à 2)",                                  // 4
        "3: Jusque but (courant réduit)",                                // 5
        "4: En marche (courant réduit)",                                 // 6
        "Target Window",                                                 // 7
        "Target Win. Delay",                                             // 8
        "0 Lock-In Range: Ignore (default)",                             // 9
        "1 Lock-In Range: Slow Closed Loop while outside",               // 10
        "2 Lock-In Range: No Closed Loop while outside",                 // 11
        "3 Lock-In Range: Turn Closed Loop Off when once outside",       // 12
        "4 Lock-In Range: Enter Sticky Stop Mode when once outside",     // 13
        "5 Lock-In Range: Turn Off Power Amplifiers when once outside",  // 14
        "Lock-In Range",                                                 // 15
        "Capteur",                                                       // 16
        "1Vpp",                                                          // 17
        "MR",                                                            // 18
        "RS422 TTL",                                                     // 19
        "RS422 TTL CFG0",                                                // 20
        "Universal",                                                     // 21
        "Absolute/Universal",                                            // 22
        "Absolute",                                                      // 23
        "Unknown",                                                       // 24
        "Referencing",                                                   // 25
        "Search Velocity",                                               // 26
        "0: No Reference Mark",                                          // 27
        "1: Single Ref",                                                 // 28
        "2: Teached-In Encoder Incremental Signal",                      // 29
        "3: Teached-In Motor-Step Position",                             // 30
        "4: Reserved",                                                   // 31
        "5: Reserved",                                                   // 32
        "Annuler / faire rien",                                          // 33
        "Read from Controller",                                          // 34
        "Write to Controller",                                           // 35
        "Store in Controller",                                           // 36
        "ACTIF",                                                         // 37
        "Type",                                                          // 38
        "Type (by ETS)",                                                 // 39
        "Signal Period",                                                 // 40
        "Counting Direction",                                            // 41
        "NAS Error Signal",                                              // 42
        "Factor",                                                        // 43
        "@ move",                                                        // 44
        "@ idle",                                                        // 45
        "Position Shift",                                                // 46
    },
}}};

// Oscilloscope signal names.
const TextTable<71> g_TextScopeSignals = {{{
    // English
    {
        "Encoder Amplitude",                          // 0
        "Axis Velocity",                              // 1
        "Closed Loop Difference",                     // 2
        "Closed Loop Output",                         // 3
        "Closed Loop Motor Shift",                    // 4
        "Axis Position",                              // 5
        "Encoder Sin",                                // 6
        "Encoder Cos",                                // 7
        "Encoder Reference",                          // 8
        "Analog Input",                               // 9
        "Motor Supply Voltage",                       // 10
        "Power Consumption",                          // 11
        "Supply Current",                             // 12
        "Motor Current PH1 (measured)",               // 13
        "Motor Current PH2 (measured)",               // 14
        "Motor Current PH3 (measured)",               // 15
        "Motor Current PH1 (targeted)",               // 16
        "Motor Current PH2 (targeted)",               // 17
        "Motor Current PH3 (targeted)",               // 18
        "Motor Current PH1 (difference)",             // 19
        "Motor Current PH2 (difference)",             // 20
        "Motor Current PH3 (difference)",             // 21
        "Motor Current PH1 (PWM Value)",              // 22
        "Motor Current PH2 (PWM Value)",              // 23
        "Motor Current PH3 (PWM Value)",              // 24
        "Motor Current PH1 (I_sum)",                  // 25
        "Motor Current PH2 (I_sum)",                  // 26
        "Motor Current PH3 (I_sum)",                  // 27
        "Temperature Compensation (Position Shift)",  // 28
        "Temperature Compensation (Temperature)",     // 29
        "Applied Current-Reduction",                  // 30
        "Servo Torque",                               // 31
        "Servo Pos Diff",                             // 32
        "Servo Pos Isum",                             // 33
        "Servo Vel Diff",                             // 34
        "Servo Vel Isum",                             // 35
        "Servo Pos PID portion",                      // 36
        "Servo Vel PID portion",                      // 37
        "Servo FeedFwd portion",                      // 38
        "Servo Pos P portion",                        // 39
        "Servo Pos I portion",                        // 40
        "Servo Pos D portion",                        // 41
        "Servo Pos d filter",                         // 42
        "Servo Vel P portion",                        // 43
        "Servo Vel I portion",                        // 44
        "Servo Vel D portion",                        // 45
        "Servo Vel d filter",                         // 46
        "Servo FF filtered accel",                    // 47
        "Servo I2t Level",                            // 48
        "Servo I2t Watermark",                        // 49
        "Piezo PWM Out Level",                        // 50
        "Closed Loop Diff + Axis Velocity",           // 51
        "Servo Torque + Axis Velocity",               // 52
        "Servo Pos Diff + Axis Velocity",             // 53
        "Encoder SIN+COS",                            // 54
        "Motor Currents PH1-3 (measured)",            // 55
        "Current Outputs PH1-3",                      // 56
        "Current Differences PH1-3",                  // 57
        "Current PWM PH1-3",                          // 58
        "Current Isum PH1-3",                         // 59
        "Servo Following Error + FF + VelPID",        // 60
        "Servo Pos PID Terms P/I/D",                  // 61
        "Servo Vel PID Terms P/I/D",                  // 62
        "Servo Velocity raw/filtered/target",         // 63
        "Servo Friction isvel/Current/FF",            // 64
        "Servo Limits Torque/I2t/Current",            // 65
        "Servo Current vs Limits (Ctrl/I2t)",         // 66
        "Servo FF Split kv/ka/Friction",              // 67
        "Servo Velocity target/actual + Current",     // 68
        "",                                           // 69
        "Date",                                       // 70
    },
    // German
    {
        "Enkoder Amplitude",                           // 0
        "Achs-Geschwindigkeit",                        // 1
        "Closed Loop Differenz",                       // 2
        "Closed Loop Ausgang",                         // 3
        "Closed Loop Motorverschiebung",               // 4
        "Achs-Position",                               // 5
        "Enkoder Sin",                                 // 6
        "Enkoder Cos",                                 // 7
        "Enkoder Referenz",                            // 8
        "Analogeingang",                               // 9
        "Motor-Versorgungsspannung",                   // 10
        "Leistungsaufnahme",                           // 11
        "Versorgungsstrom",                            // 12
        "Motorstrom PH1 (ist)",                        // 13
        "Motorstrom PH2 (ist)",                        // 14
        "Motorstrom PH3 (ist)",                        // 15
        "Motorstrom PH1 (soll)",                       // 16
        "Motorstrom PH2 (soll)",                       // 17
        "Motorstrom PH3 (soll)",                       // 18
        "Motorstrom PH1 (Differenz)",                  // 19
        "Motorstrom PH2 (Differenz)",                  // 20
        "Motorstrom PH3 (Differenz)",                  // 21
        "Motorstrom PH1 (PWM Wert)",                   // 22
        "Motorstrom PH2 (PWM Wert)",                   // 23
        "Motorstrom PH3 (PWM Wert)",                   // 24
        "Motorstrom PH1 (I_sum)",                      // 25
        "Motorstrom PH2 (I_sum)",                      // 26
        "Motorstrom PH3 (I_sum)",                      // 27
        "Temperaturkompensation (Pos. Verschiebung)",  // 28
        "Temperaturkompensation (Temperatur)",         // 29
        "Aktive Stromabsenkung",                       // 30
        "Servo Torque",                                // 31
        "Servo Pos Diff",                              // 32
        "Servo Pos Isum",                              // 33
        "Servo Vel Diff",                              // 34
        "Servo Vel Isum",                              // 35
        "Servo Pos PID portion",                       // 36
        "Servo Vel PID portion",                       // 37
        "Servo FeedFwd portion",                       // 38
        "Servo Pos P portion",                         // 39
        "Servo Pos I portion",                         // 40
        "Servo Pos D portion",                         // 41
        "Servo Pos d filter",                          // 42
        "Servo Vel P portion",                         // 43
        "Servo Vel I portion",                         // 44
        "Servo Vel D portion",                         // 45
        "Servo Vel d filter",                          // 46
        "Servo FF filtered accel",                     // 47
        "Servo I2t Level",                             // 48
        "Servo I2t Watermark",                         // 49
        "Piezo PWM Out Level",                         // 50
        "Closed Loop Diff + Achs-Geschwindigkeit",     // 51
        "Servo Torque + Achs-Geschwindigkeit",         // 52
        "Servo Pos Diff + Achs-Geschwindigkeit",       // 53
        "Encoder SIN+COS",                             // 54
        "Motorströme PH1-3 (ist)",                     // 55
        "Strom-Ausgänge PH1-3",                        // 56
        "Strom-Differenzen PH1-3",                     // 57
        "Strom PWM PH1-3",                             // 58
        "Strom Isum PH1-3",                            // 59
        "Servo Schleppfehler + FF + VelPID",           // 60
        "Servo Pos PID Anteile P/I/D",                 // 61
        "Servo Vel PID Anteile P/I/D",                 // 62
        "Servo Geschwindigkeit roh/gefiltert/soll",    // 63
        "Servo Reibung isvel/Strom/FF",                // 64
        "Servo Limits Torque/I2t/Strom",               // 65
        "Servo Strom vs Limits (Ctrl/I2t)",            // 66
        "Servo FF Aufteilung kv/ka/Reibung",           // 67
        "Servo Geschwindigkeit soll/ist + Strom",      // 68
        "",                                            // 69
        "Datum",                                       // 70
    },
    // French
    {
        "Encoder Amplitude",                          // 0
        "Axis Velocity",                              // 1
        "Closed Loop Difference",                     // 2
        "Closed Loop Output",                         // 3
        "Closed Loop Motor Shift",                    // 4
        "Axis Position",                              // 5
        "Encoder Sin",                                // 6
        "Encoder Cos",                                // 7
        "Encoder Reference",                          // 8
        "Analog Input",                               // 9
        "Motor Supply Voltage",                       // 10
        "Power Consumption",                          // 11
        "Supply Current",                             // 12
        "Motor Current PH1 (measured)",               // 13
        "Motor Current PH2 (measured)",               // 14
        "Motor Current PH3 (measured)",               // 15
        "Motor Current PH1 (targeted)",               // 16
        "Motor Current PH2 (targeted)",               // 17
        "Motor Current PH3 (targeted)",               // 18
        "Motor Current PH1 (difference)",             // 19
        "Motor Current PH2 (difference)",             // 20
        "Motor Current PH3 (difference)",             // 21
        "Motor Current PH1 (PWM Value)",              // 22
        "Motor Current PH2 (PWM Value)",              // 23
        "Motor Current PH3 (PWM Value)",              // 24
        "Motor Current PH1 (I_sum)",                  // 25
        "Motor Current PH2 (I_sum)",                  // 26
        "Motor Current PH3 (I_sum)",                  // 27
        "Temperature Compensation (Position Shift)",  // 28
        "Temperature Compensation (Temperature)",     // 29
        "Applied Current-Reduction",                  // 30
        "Servo Torque",                               // 31
        "Servo Pos Diff",                             // 32
        "Servo Pos Isum",                             // 33
        "Servo Vel Diff",                             // 34
        "Servo Vel Isum",                             // 35
        "Servo Pos PID portion",                      // 36
        "Servo Vel PID portion",                      // 37
        "Servo FeedFwd portion",                      // 38
        "Servo Pos P portion",                        // 39
        "Servo Pos I portion",                        // 40
        "Servo Pos D portion",                        // 41
        "Servo Pos d filter",                         // 42
        "Servo Vel P portion",                        // 43
        "Servo Vel I portion",                        // 44
        "Servo Vel D portion",                        // 45
        "Servo Vel d filter",                         // 46
        "Servo FF filtered accel",                    // 47
        "Servo I2t Level",                            // 48
        "Servo I2t Watermark",                        // 49
        "Piezo PWM Out Level",                        // 50
        "Closed Loop Diff + Axis Velocity",           // 51
        "Servo Torque + Axis Velocity",               // 52
        "Servo Pos Diff + Axis Velocity",             // 53
        "Encoder SIN+COS",                            // 54
        "Motor Currents PH1-3 (measured)",            // 55
        "Current Outputs PH1-3",                      // 56
        "Current Differences PH1-3",                  // 57
        "Current PWM PH1-3",                          // 58
        "Current Isum PH1-3",                         // 59
        "Servo Following Error + FF + VelPID",        // 60
        "Servo Pos PID Terms P/I/D",                  // 61
        "Servo Vel PID Terms P/I/D",                  // 62
        "Servo Velocity raw/filtered/target",         // 63
        "Servo Friction isvel/Current/FF",            // 64
        "Servo Limits Torque/I2t/Current",            // 65
        "Servo Current vs Limits (Ctrl/I2t)",         // 66
        "Servo FF Split kv/ka/Friction",              // 67
        "Servo Velocity target/actual + Current",     // 68
        "",                                           // 69
        "Date",                                       // 70
    },
}}};

// Units of the oscilloscope signals.
const TextList<71> g_ScopeSignalUnits = {{
    "%",      // 0
    "mm/s",   // 1
    "*",      // 2
    "*",      // 3
    "*",      // 4
    "*",      // 5
    "digit",  // 6
    "digit",  // 7
    "state",  // 8
    "digit",  // 9
    "V",      // 10
    "W",      // 11
    "A",      // 12
    "A",      // 13
    "A",      // 14
    "A",      // 15
    "A",      // 16
    "A",      // 17
    "A",      // 18
    "A",      // 19
    "A",      // 20
    "A",      // 21
    "digit",  // 22
    "digit",  // 23
    "digit",  // 24
    "digit",  // 25
    "digit",  // 26
    "digit",  // 27
    "µm",     // 28
    "°C",     // 29
    "A",      // 30
    "%",      // 31
    "mm",     // 32
    "mm/s",   // 33
    "mm/s",   // 34
    "mA",     // 35
    "mm/s",   // 36
    "A",      // 37
    "A",      // 38
    "mm/s",   // 39
    "mm/s",   // 40
    "mm/s",   // 41
    "mm/s",   // 42
    "A",      // 43
    "A",      // 44
    "A",      // 45
    "m/s²",   // 46
    "m/s²",   // 47
    "%",      // 48
    "%",      // 49
    "%",      // 50
    "*",      // 51
    "%",      // 52
    "mm",     // 53
    "digit",  // 54
    "A",      // 55
    "A",      // 56
    "A",      // 57
    "digit",  // 58
    "digit",  // 59
    "mm",     // 60
    "mm/s",   // 61
    "A",      // 62
    "mm/s",   // 63
    "mm/s",   // 64
    "%",      // 65
    "A",      // 66
    "A",      // 67
    "mm/s",   // 68
    "",       // 69
    "",       // 70
}};

// A value in an axis's unit the controller would take in another unit: [0] the unit was
// changed in the program and not yet written (the axis letter, the unit chosen, the unit
// the controller uses, the caption of the axis page's button that writes it); [1] the
// controller's unit changed behind the program (the axis letter, the controller's unit,
// the unit of the axis page, the button); [2] the controller did not say its unit (the
// axis letter). The error protocol of a transfer says why a value was not sent: [3] the
// controller kept another unit (the axis letter, the controller's unit, the image's unit),
// [4] it did not say its unit (the axis letter). [5] Measure Pitch did not store the new
// pitches, since an axis's velocities could not follow them (the axis letter).
const TextTable<6> g_TextUnitAwaitsWrite = {{{
    // English
    {
        "%s axis: the measuring unit \"%s\" chosen on its axis page has not been written to the "
        "controller, which still uses \"%s\".\n\nNothing was done. Please write the unit to the "
        "controller first (\"%s\").",  // 0
        "%s axis: the controller now uses the measuring unit \"%s\", not \"%s\" as on its axis "
        "page.\n\nNothing was done. Please write the unit to the controller again (\"%s\").",       // 1
        "%s axis: the measuring unit the controller uses could not be read.\n\nNothing was done.",  // 2
        "not sent: %s axis in \"%s\" on the controller, not \"%s\"",                                // 3
        "not sent: unit of the %s axis on the controller not read",                                 // 4
        "The new pitch values were not stored in the controller: the measuring unit of the %s axis "
        "could not be read, so its velocities could not follow the new pitch.\n\nPlease check the "
        "velocities before you store the settings.",  // 5
    },
    // German
    {
        "%s-Achse: Die auf ihrer Achsenseite gewählte Maßeinheit „%s“ wurde noch nicht an die "
        "Steuerung gesendet, die Steuerung verwendet noch „%s“.\n\nEs wurde nichts ausgeführt. Bitte "
        "senden Sie die Einheit zuerst an die Steuerung („%s“).",  // 0
        "%s-Achse: Die Steuerung verwendet jetzt die Maßeinheit „%s“, nicht „%s“ wie auf ihrer "
        "Achsenseite.\n\nEs wurde nichts ausgeführt. Bitte senden Sie die Einheit erneut an die "
        "Steuerung („%s“).",  // 1
        "%s-Achse: Die Maßeinheit, die die Steuerung verwendet, konnte nicht gelesen werden.\n\nEs "
        "wurde nichts ausgeführt.",                                              // 2
        "nicht gesendet: %s-Achse steht in der Steuerung auf „%s“, nicht „%s“",  // 3
        "nicht gesendet: Einheit der %s-Achse in der Steuerung nicht gelesen",   // 4
        "Die neuen Pitch-Werte wurden nicht in der Steuerung gespeichert: Die Maßeinheit der %s-Achse "
        "konnte nicht gelesen werden, daher konnten ihre Geschwindigkeiten dem neuen Pitch nicht "
        "folgen.\n\nBitte prüfen Sie die Geschwindigkeiten, bevor Sie die Einstellungen speichern.",  // 5
    },
    // French
    {
        "Axe %s : l'unité de mesure « %s » choisie sur sa page d'axe n'a pas encore été écrite dans le "
        "contrôleur, qui utilise toujours « %s ».\n\nRien n'a été exécuté. Veuillez d'abord écrire "
        "l'unité dans le contrôleur (« %s »).",  // 0
        "Axe %s : le contrôleur utilise maintenant l'unité de mesure « %s », et non « %s » comme sur "
        "sa page d'axe.\n\nRien n'a été exécuté. Veuillez écrire à nouveau l'unité dans le "
        "contrôleur (« %s »).",  // 1
        "Axe %s : l'unité de mesure utilisée par le contrôleur n'a pas pu être lue.\n\nRien n'a été "
        "exécuté.",                                                      // 2
        "non envoyé : axe %s en « %s » dans le contrôleur, non « %s »",  // 3
        "non envoyé : unité de l'axe %s dans le contrôleur non lue",     // 4
        "Les nouvelles valeurs de pas n'ont pas été enregistrées dans le contrôleur : l'unité de mesure "
        "de l'axe %s n'a pas pu être lue, ses vitesses n'ont donc pas pu suivre le nouveau pas.\n\n"
        "Veuillez vérifier les vitesses avant d'enregistrer les réglages.",  // 5
    },
}}};
