// Texts of the stage-memory (ETS) editor pages.
// Every entry is fixed: code refers to the entries by number.
#include "texts/text_tables.h"

// ETS editor pages.
const TextTable<85> g_TextEts = {{{
    // English
    {
        "Stage S/N:",                                                                    // 0
        "Name:",                                                                         // 1
        "Part No.:",                                                                     // 2
        "ETS Mode",                                                                      // 3
        "Service Mode",                                                                  // 4
        "Data Content",                                                                  // 5
        "Factory Presets:",                                                              // 6
        "User Data:",                                                                    // 7
        "Position Correction:",                                                          // 8
        "CAN Descriptor:",                                                               // 9
        "Pallora Data:",                                                                 // 10
        "Quenby Data:",                                                                  // 11
        "Korvinel Data:",                                                                // 12
        "Erase All ETS Data",                                                            // 13
        "Erase Stage S/N",                                                               // 14
        "Erase Factory Presets for",                                                     // 15
        "Erase Cal Learn Positions for",                                                 // 16
        "Erase CAN Descriptor for",                                                      // 17
        "Erase User Data",                                                               // 18
        "Erase 1D Position Correction for",                                              // 19
        "Erase 2D Position Correction",                                                  // 20
        "Erase 2D and 1D Position Correction for",                                       // 21
        "Erase Pallora Data",                                                            // 22
        "Cancel, Do Nothing",                                                            // 23
        "Apply values to this axis",                                                     // 24
        "Read ETS",                                                                      // 25
        "Program ETS",                                                                   // 26
        "Write User Data to ETS",                                                        // 27
        "Write CAN Descriptor",                                                          // 28
        "Read Backlash + Anglecorr from ETS File",                                       // 29
        "Clear ETS",                                                                     // 30
        "Scan and Read ETS",                                                             // 31
        "Load\nETS Setup",                                                               // 32
        "Save\nETS Setup",                                                               // 33
        "Open ETS Setup File",                                                           // 34
        "Save ETS Setup File",                                                           // 35
        "This will erase the ETS\n\nContinue?",                                          // 36
        "Erase ETS",                                                                     // 37
        "Warning: No Serial Number",                                                     // 38
        "Stage Serial Number is wrong or missing!\n\nAccept or Cancel writing to ETS?",  // 39
        "Pitch:",                                                                        // 40
        "Pitch Tolerance:",                                                              // 41
        "Gear:",                                                                         // 42
        "Motor Steps:",                                                                  // 43
        "Current:",                                                                      // 44
        "Max. Current:",                                                                 // 45
        "Max. Velocity:",                                                                // 46
        "Max. Accel:",                                                                   // 47
        "Switch Type CAL:",                                                              // 48
        "Switch Type RM:",                                                               // 49
        "Swap CAL<->RM:",                                                                // 50
        "Axis Direction:",                                                               // 51
        "Encoder Type:",                                                                 // 52
        "Enc. Period:",                                                                  // 53
        "Motor Table:",                                                                  // 54
        "Backlash:",                                                                     // 55
        "Anglecorr Y:",                                                                  // 56
        "HDI Dir:",                                                                      // 57
        "Axis Length:",                                                                  // 58
        "Lock Pos:",                                                                     // 59
        "Max. Jerk:",                                                                    // 60
        "CAL Offset:",                                                                   // 61
        "RM Offset:",                                                                    // 62
        "Individual Motor Table:",                                                       // 63
        "CalLrn enc:",                                                                   // 64
        "CalLrn mot:",                                                                   // 65
        "Pitch Comp:",                                                                   // 66
        "Enc. Ref:",                                                                     // 67
        "Cal. Dir:",                                                                     // 68
        "Enc. Resol.:",                                                                  // 69
        "Enc. Format:",                                                                  // 70
        "Pos. Shift:",                                                                   // 71
        "Ref. Dir:",                                                                     // 72
        "Enc. Dir.:",                                                                    // 73
        "Stop Dist.:",                                                                   // 74
        "Descriptor:",                                                                   // 75
        "Motor Brake:",                                                                  // 76
        "Temp. Comp.:",                                                                  // 77
        "Wheel:",                                                                        // 78
        "Pos. Correction 1D / 2D:",                                                      // 79
        "Overview",                                                                      // 80
        "Drive",                                                                         // 81
        "Encoder",                                                                       // 82
        "CAL / RM",                                                                      // 83
        "Correction",                                                                    // 84
    },
    // German
    {
        "Tisch SN:",                                                                       // 0
        "Name:",                                                                           // 1
        "Art.-Nr.:",                                                                       // 2
        "ETS Modus",                                                                       // 3
        "Service Modus",                                                                   // 4
        "Dateninhalt",                                                                     // 5
        "Vorgabewerte:",                                                                   // 6
        "User Daten:",                                                                     // 7
        "Positions-Korrektur:",                                                            // 8
        "CAN Descriptor:",                                                                 // 9
        "Pallora Daten:",                                                                  // 10
        "Quenby Daten:",                                                                   // 11
        "Korvinel Daten:",                                                                 // 12
        "Gesamtes ETS löschen",                                                            // 13
        "Tisch SN löschen",                                                                // 14
        "Vorgabewerte löschen für",                                                        // 15
        "Cal Learn Positionen löschen",                                                    // 16
        "CAN Descriptor löschen für",                                                      // 17
        "User Daten löschen",                                                              // 18
        "1D Positionskorrektur löschen für",                                               // 19
        "2D Positionskorrektur löschen",                                                   // 20
        "2D Positionskorrektur löschen und 1D für",                                        // 21
        "Pallora Daten löschen",                                                           // 22
        "Abbruch, nichts löschen",                                                         // 23
        "Werte dieser Achse zuordnen",                                                     // 24
        "ETS auslesen",                                                                    // 25
        "ETS programmieren",                                                               // 26
        "User Daten in ETS schreiben",                                                     // 27
        "CAN Descriptor schreiben",                                                        // 28
        "Backlash + Anglecorr aus ETS Datei lesen",                                        // 29
        "ETS löschen",                                                                     // 30
        "ETS scannen\nund lesen",                                                          // 31
        "ETS Datei\nladen",                                                                // 32
        "ETS Datei\nspeichern",                                                            // 33
        "ETS Einstellungen laden",                                                         // 34
        "ETS Einstellungen speichern",                                                     // 35
        "Möchten Sie sämtliche ETS Daten löschen?",                                        // 36
        "Erase ETS",                                                                       // 37
        "Warnung: Keine Seriennummer",                                                     // 38
        "Tisch Seriennummer nicht oder falsch angegeben!\n\nAkzeptieren oder abbrechen?",  // 39
        "Pitch:",                                                                          // 40
        "Pitch Tolerance:",                                                                // 41
        "Gear:",                                                                           // 42
        "Motor Steps:",                                                                    // 43
        "Current:",                                                                        // 44
        "Max. Current:",                                                                   // 45
        "Max. Velocity:",                                                                  // 46
        "Max. Accel:",                                                                     // 47
        "Switch Type CAL:",                                                                // 48
        "Switch Type RM:",                                                                 // 49
        "Swap CAL<->RM:",                                                                  // 50
        "Axis Direction:",                                                                 // 51
        "Encoder Type:",                                                                   // 52
        "Enc. Period:",                                                                    // 53
        "Motor Table:",                                                                    // 54
        "Backlash:",                                                                       // 55
        "Anglecorr Y:",                                                                    // 56
        "HDI Dir:",                                                                        // 57
        "Achslänge:",                                                                      // 58
        "Lock Pos:",                                                                       // 59
        "Max. Jerk:",                                                                      // 60
        "CAL Offset:",                                                                     // 61
        "RM Offset:",                                                                      // 62
        "Individuelle Motor Table:",                                                       // 63
        "CalLrn enc:",                                                                     // 64
        "CalLrn mot:",                                                                     // 65
        "Pitch Comp:",                                                                     // 66
        "Enc. Ref:",                                                                       // 67
        "Cal. Dir:",                                                                       // 68
        "Enc. Resol.:",                                                                    // 69
        "Enc. Format:",                                                                    // 70
        "Pos. Shift:",                                                                     // 71
        "Ref. Dir:",                                                                       // 72
        "Enc. Dir.:",                                                                      // 73
        "Stop Dist.:",                                                                     // 74
        "Descriptor:",                                                                     // 75
        "Motor Bremse:",                                                                   // 76
        "Temp. Komp.:",                                                                    // 77
        "Wheel:",                                                                          // 78
        "Pos. Korrektur 1D / 2D:",                                                         // 79
        "Übersicht",                                                                       // 80
        "Antrieb",                                                                         // 81
        "Encoder",                                                                         // 82
        "CAL / RM",                                                                        // 83
        "Korrektur",                                                                       // 84
    },
    // French
    {
        "Stage S/N:",                                                                    // 0
        "Name:",                                                                         // 1
        "Part No.:",                                                                     // 2
        "ETS Mode",                                                                      // 3
        "Service Mode",                                                                  // 4
        "Data Content",                                                                  // 5
        "Factory Presets:",                                                              // 6
        "User Data:",                                                                    // 7
        "Position Correction:",                                                          // 8
        "CAN Descriptor:",                                                               // 9
        "Pallora Data:",                                                                 // 10
        "Quenby Data:",                                                                  // 11
        "Korvinel Data:",                                                                // 12
        "Erase All ETS Data",                                                            // 13
        "Erase Stage S/N",                                                               // 14
        "Erase Factory Presets for",                                                     // 15
        "Erase Cal Learn Positions for",                                                 // 16
        "Erase CAN Descriptor for",                                                      // 17
        "Erase User Data",                                                               // 18
        "Erase 1D Position Correction for",                                              // 19
        "Erase 2D Position Correction",                                                  // 20
        "Erase 2D and 1D Position Correction for",                                       // 21
        "Erase Pallora Data",                                                            // 22
        "Cancel, Do Nothing",                                                            // 23
        "Apply values to this axis",                                                     // 24
        "Lire ETS",                                                                      // 25
        "Program ETS",                                                                   // 26
        "Write User Data to ETS",                                                        // 27
        "Write CAN Descriptor",                                                          // 28
        "Read Backlash + Anglecorr from ETS File",                                       // 29
        "Effacer ETS",                                                                   // 30
        "Scan and Read ETS",                                                             // 31
        "Load\nETS Setup",                                                               // 32
        "Save\nETS Setup",                                                               // 33
        "Open ETS Setup File",                                                           // 34
        "Save ETS Setup File",                                                           // 35
        "This will erase the ETS\n\nContinue?",                                          // 36
        "Effacer ETS",                                                                   // 37
        "Warning: No Serial Number",                                                     // 38
        "Stage Serial Number is wrong or missing!\n\nAccept or Cancel writing to ETS?",  // 39
        "Pitch:",                                                                        // 40
        "Pitch Tolerance:",                                                              // 41
        "Gear:",                                                                         // 42
        "Motor Steps:",                                                                  // 43
        "Current:",                                                                      // 44
        "Max. Current:",                                                                 // 45
        "Max. Velocity:",                                                                // 46
        "Max. Accel:",                                                                   // 47
        "Switch Type CAL:",                                                              // 48
        "Switch Type RM:",                                                               // 49
        "Swap CAL<->RM:",                                                                // 50
        "Axis Direction:",                                                               // 51
        "Encoder Type:",                                                                 // 52
        "Enc. Period:",                                                                  // 53
        "Motor Table:",                                                                  // 54
        "Backlash:",                                                                     // 55
        "Anglecorr Y:",                                                                  // 56
        "HDI Dir:",                                                                      // 57
        "Axis Length:",                                                                  // 58
        "Lock Pos:",                                                                     // 59
        "Max. Jerk:",                                                                    // 60
        "CAL Offset:",                                                                   // 61
        "RM Offset:",                                                                    // 62
        "Individual Motor Table:",                                                       // 63
        "CalLrn enc:",                                                                   // 64
        "CalLrn mot:",                                                                   // 65
        "Pitch Comp:",                                                                   // 66
        "Enc. Ref:",                                                                     // 67
        "Cal. Dir:",                                                                     // 68
        "Enc. Resol.:",                                                                  // 69
        "Enc. Format:",                                                                  // 70
        "Pos. Shift:",                                                                   // 71
        "Ref. Dir:",                                                                     // 72
        "Enc. Dir.:",                                                                    // 73
        "Stop Dist.:",                                                                   // 74
        "Descriptor:",                                                                   // 75
        "Frein moteur:",                                                                 // 76
        "Comp. temp.:",                                                                  // 77
        "Wheel:",                                                                        // 78
        "Corr. de position 1D / 2D:",                                                    // 79
        "Vue d'ensemble",                                                                // 80
        "Entraînement",                                                                  // 81
        "Capteur",                                                                       // 82
        "CAL / RM",                                                                      // 83
        "Correction",                                                                    // 84
    },
}}};

// The Position Correction page's own labels, and the box of a Write with points not set.
const TextTable<3> g_TextCorrection = {{{
    // English
    {
        "Custom Scale Step Size:",  // 0
        "Inspector:",               // 1
        "These points have not been set: %s.\n\nNothing was written. Step to each of them, press [Set "
        "Point] there, and write again.",  // 2
    },
    // German
    {
        "Schrittweite Maßstab:",  // 0
        "Prüfer:",                // 1
        "Diese Punkte wurden nicht gesetzt: %s.\n\nEs wurde nichts geschrieben. Fahren Sie jeden davon "
        "an, drücken Sie dort [Set Point] und schreiben Sie erneut.",  // 2
    },
    // French
    {
        "Pas de la règle:",  // 0
        "Inspecteur:",       // 1
        "Ces points n'ont pas été définis : %s.\n\nRien n'a été écrit. Allez à chacun d'eux, appuyez "
        "sur [Set Point] et écrivez à nouveau.",  // 2
    },
}}};

// A read that wrote no file: the controller gave a value the file would not take back, or a
// stage-memory mode the parameter file would not.
const TextTable<2> g_TextReadRefusal = {{{
    // English
    {
        "%s was not written: the controller gave a value the file does not take.",           // 0
        "%s was not written: the controller gave a mode the parameter file does not take.",  // 1
    },
    // German
    {
        "%s wurde nicht geschrieben: die Steuerung lieferte einen Wert, den die Datei nicht annimmt.",  // 0
        "%s wurde nicht geschrieben: die Steuerung lieferte einen Modus, den die Parameterdatei nicht "
        "annimmt.",  // 1
    },
    // French
    {
        "%s n'a pas été écrit : le contrôleur a donné une valeur que le fichier n'accepte pas.",  // 0
        "%s n'a pas été écrit : le contrôleur a donné un mode que le fichier de paramètres n'accepte "
        "pas.",  // 1
    },
}}};

// A read that wrote no file because a question of it got no answer: the frame with the file's
// name and the reason, then what came instead of the answer. A question is quoted (entry 1)
// where it is a command; a driver export is named as it is.
const TextTable<12> g_TextReadFailure = {{{
    // English
    {
        "%s was not written: %s.",                       // 0
        "\"%s\"",                                        // 1
        "no whole reply to %s came in time",             // 2
        "the reply to %s does not fit it: %s",           // 3
        "the reply to %s does not fit it",               // 4
        "the reply to %s broke off after %s",            // 5
        "the link to the controller was lost at %s",     // 6
        "the read was stopped at %s",                    // 7
        "the reply to %s, %s, shows no ETS in slot %d",  // 8
        "the controller identified itself otherwise during the read: its replies up to %s were "
        "out of step with their questions",  // 9
        "after the reply to %s came a line no question asked for, %s: that reply may not have "
        "been its answer",                          // 10
        "the two replies to %s differ: %s and %s",  // 11
    },
    // German
    {
        "%s wurde nicht geschrieben: %s.",                          // 0
        "„%s“",                                                     // 1
        "auf %s kam nicht rechtzeitig eine ganze Antwort",          // 2
        "die Antwort auf %s passt nicht dazu: %s",                  // 3
        "die Antwort auf %s passt nicht dazu",                      // 4
        "die Antwort auf %s brach nach %s ab",                      // 5
        "die Verbindung zur Steuerung ging bei %s verloren",        // 6
        "das Lesen wurde bei %s angehalten",                        // 7
        "die Antwort auf %s, %s, zeigt in Steckplatz %d kein ETS",  // 8
        "die Steuerung gab sich während des Lesens anders aus: ihre Antworten bis %s passten "
        "nicht zu ihren Fragen",  // 9
        "nach der Antwort auf %s kam eine Zeile, nach der keine Frage gefragt hatte, %s: jene "
        "Antwort war womöglich nicht die Antwort darauf",                 // 10
        "die beiden Antworten auf %s weichen voneinander ab: %s und %s",  // 11
    },
    // French
    {
        "%s n'a pas été écrit : %s.",                                   // 0
        "« %s »",                                                       // 1
        "aucune réponse entière à %s n'est arrivée à temps",            // 2
        "la réponse à %s ne lui correspond pas : %s",                   // 3
        "la réponse à %s ne lui correspond pas",                        // 4
        "la réponse à %s s'est interrompue après %s",                   // 5
        "la liaison avec le contrôleur a été perdue à %s",              // 6
        "la lecture a été arrêtée à %s",                                // 7
        "la réponse à %s, %s, n'indique aucun ETS à l'emplacement %d",  // 8
        "le contrôleur s'est identifié autrement pendant la lecture : ses réponses jusqu'à %s ne "
        "correspondaient pas à ses questions",  // 9
        "après la réponse à %s est arrivée une ligne qu'aucune question n'avait demandée, %s : "
        "cette réponse n'était peut-être pas la sienne",  // 10
        "les deux réponses à %s diffèrent : %s et %s",    // 11
    },
}}};

// Where a store into a stage memory ended: the file, the step (a command as it went out,
// quoted by entry 9, or entry 10) and what became of it, by StepFault.
const TextTable<11> g_TextStoreStep = {{{
    // English
    {
        "%s: the store ended at %s: no answer came.",                                     // 0
        "%s: the store ended at %s: the reply did not answer it.",                        // 1
        "%s: the store ended at %s: the controller refused it with error %d.",            // 2
        "%s: the store ended at %s: the controller does not report it done.",             // 3
        "%s: the store ended at %s: the controller's answer does not fit the file.",      // 4
        "%s: the store ended at %s: the link to the controller was lost.",                // 5
        "%s: the store ended at %s: it was stopped.",                                     // 6
        "%s: the store ended at %s: it could not be sent.",                               // 7
        "%s: the store ended at %s: a line no question asked for came after its reply.",  // 8
        "\"%s\"",                                                                         // 9
        "the controller's identification",                                                // 10
    },
    // German
    {
        "%s: Das Speichern endete bei %s: Es kam keine Antwort.",                             // 0
        "%s: Das Speichern endete bei %s: Die Antwort passte nicht dazu.",                    // 1
        "%s: Das Speichern endete bei %s: Die Steuerung lehnte es mit Fehler %d ab.",         // 2
        "%s: Das Speichern endete bei %s: Die Steuerung meldet es nicht als ausgeführt.",     // 3
        "%s: Das Speichern endete bei %s: Die Antwort der Steuerung passt nicht zur Datei.",  // 4
        "%s: Das Speichern endete bei %s: Die Verbindung zur Steuerung ist verloren.",        // 5
        "%s: Das Speichern endete bei %s: Es wurde abgebrochen.",                             // 6
        "%s: Das Speichern endete bei %s: Es konnte nicht gesendet werden.",                  // 7
        "%s: Das Speichern endete bei %s: Nach der Antwort kam eine Zeile, nach der keine Frage "
        "gefragt hatte.",                    // 8
        "„%s“",                              // 9
        "der Identifikation der Steuerung",  // 10
    },
    // French
    {
        "%s : l'enregistrement s'est arrêté à %s : aucune réponse n'est venue.",                 // 0
        "%s : l'enregistrement s'est arrêté à %s : la réponse n'y correspondait pas.",           // 1
        "%s : l'enregistrement s'est arrêté à %s : le contrôleur l'a refusé avec l'erreur %d.",  // 2
        "%s : l'enregistrement s'est arrêté à %s : le contrôleur ne le signale pas effectué.",   // 3
        "%s : l'enregistrement s'est arrêté à %s : la réponse du contrôleur ne convient pas au "
        "fichier.",                                                                               // 4
        "%s : l'enregistrement s'est arrêté à %s : la liaison avec le contrôleur a été perdue.",  // 5
        "%s : l'enregistrement s'est arrêté à %s : il a été interrompu.",                         // 6
        "%s : l'enregistrement s'est arrêté à %s : il n'a pas pu être envoyé.",                   // 7
        "%s : l'enregistrement s'est arrêté à %s : une ligne qu'aucune question n'avait demandée est "
        "arrivée après sa réponse.",       // 8
        "« %s »",                          // 9
        "l'identification du contrôleur",  // 10
    },
}}};

// A store whose step nothing the controller reports confirms (the frame of g_TextStoreStep),
// and what the controller already carried out of the store (a list of steps as entry 9 of
// g_TextStoreStep quotes them), or may have: the step the store ended at itself, and others.
const TextTable<5> g_TextStoreOutcome = {{{
    // English
    {
        "%s: the store ended at %s: it is not confirmed: what the controller holds could not be read "
        "back.",                                       // 0
        "Already carried out by the controller: %s.",  // 1
        "Perhaps carried out: %s.",                    // 2
        "Perhaps carried out as well: %s.",            // 3
        "The controller may have carried it out.",     // 4
    },
    // German
    {
        "%s: Das Speichern endete bei %s: Es ist nicht bestätigt: Was die Steuerung hält, konnte nicht "
        "zurückgelesen werden.",                       // 0
        "Von der Steuerung bereits ausgeführt: %s.",   // 1
        "Womöglich ausgeführt: %s.",                   // 2
        "Womöglich ebenfalls ausgeführt: %s.",         // 3
        "Die Steuerung hat es womöglich ausgeführt.",  // 4
    },
    // French
    {
        "%s : l'enregistrement s'est arrêté à %s : il n'est pas confirmé : ce que le contrôleur "
        "contient n'a pas pu être relu.",        // 0
        "Déjà exécuté par le contrôleur : %s.",  // 1
        "Peut-être exécuté : %s.",               // 2
        "Peut-être exécuté aussi : %s.",         // 3
        "Le contrôleur l'a peut-être exécuté.",  // 4
    },
}}};

// What the erases of a failed store took from the stage memory: the sentences for erases the
// controller carried out and for those it may have, a whole memory, the data groups of an
// erase's mask (serial number, stage data, user data, 1D correction, descriptor set, wheel, the
// 2D table and the slide-loader data of 0x20, temperature compensation, brake, piezo) and a
// group of one axis.
const TextTable<15> g_TextErased = {{{
    // English
    {
        "Erased from the stage memory: %s.",          // 0
        "Perhaps erased from the stage memory: %s.",  // 1
        "everything it held",                         // 2
        "the serial number",                          // 3
        "the stage data",                             // 4
        "the user data",                              // 5
        "the 1D correction",                          // 6
        "the descriptor set",                         // 7
        "the wheel data",                             // 8
        "the 2D correction table",                    // 9
        "the slide-loader data",                      // 10
        "the temperature compensation",               // 11
        "the brake data",                             // 12
        "the piezo data",                             // 13
        "%s of %c",                                   // 14
    },
    // German
    {
        "Aus dem Stufenspeicher gelöscht: %s.",            // 0
        "Womöglich aus dem Stufenspeicher gelöscht: %s.",  // 1
        "alles, was er hielt",                             // 2
        "die Seriennummer",                                // 3
        "die Stufendaten",                                 // 4
        "die User Daten",                                  // 5
        "die 1D-Korrektur",                                // 6
        "der Deskriptorsatz",                              // 7
        "die Daten des Rads",                              // 8
        "die 2D-Korrekturtabelle",                         // 9
        "die Daten des Objektträgerladers",                // 10
        "die Temperaturkompensation",                      // 11
        "die Bremsdaten",                                  // 12
        "die Piezodaten",                                  // 13
        "%s von %c",                                       // 14
    },
    // French
    {
        "Effacé de la mémoire de la platine : %s.",            // 0
        "Peut-être effacé de la mémoire de la platine : %s.",  // 1
        "tout ce qu'elle contenait",                           // 2
        "le numéro de série",                                  // 3
        "les données de la platine",                           // 4
        "les données utilisateur",                             // 5
        "la correction 1D",                                    // 6
        "le jeu de descripteurs",                              // 7
        "les données de la roue",                              // 8
        "la table de correction 2D",                           // 9
        "les données du chargeur de lames",                    // 10
        "la compensation de température",                      // 11
        "les données du frein",                                // 12
        "les données piézo",                                   // 13
        "%s de %c",                                            // 14
    },
}}};

// User data saved into a stage memory that held user data: the controller's answer says they
// were saved, nothing read them back.
const TextTable<1> g_TextUserDataSaved = {{{
    {"User data saved; not confirmed by a read-back (the stage memory held user data before)"},
    {"User Daten gespeichert; nicht durch Zurücklesen bestätigt (der Stufenspeicher hielt bereits User "
     "Daten)"},
    {"Données utilisateur enregistrées ; non confirmées par une relecture (la mémoire en contenait déjà)"},
}}};

// A setting a store changed for its own work and could not put back, by PutBackSetting, with the
// values the user must restore (the sentence follows the step in the line of a failed store).
const TextTable<3> g_TextPutBack = {{{
    // English
    {
        "The axis locks %s could not be put back.",                  // 0
        "The automatic status line mode %s could not be put back.",  // 1
        "The snapshot input state %s could not be put back.",        // 2
    },
    // German
    {
        "Die Achssperren %s konnten nicht zurückgesetzt werden.",                          // 0
        "Der Modus %s der automatischen Statuszeilen konnte nicht zurückgesetzt werden.",  // 1
        "Der Zustand %s des Snapshot-Eingangs konnte nicht zurückgesetzt werden.",         // 2
    },
    // French
    {
        "Les verrouillages d'axes %s n'ont pas pu être rétablis.",             // 0
        "Le mode %s des lignes d'état automatiques n'a pas pu être rétabli.",  // 1
        "L'état %s de l'entrée snapshot n'a pas pu être rétabli.",             // 2
    },
}}};

// What became of one value that was not taken, not sent, sent lowered or not checked, worded as a
// fragment without a closing full stop. A translation must keep the number, type and order of the
// placeholders, since the same arguments fill the entry in whichever language is chosen: an
// integer for entry 0, none for 1 and 2, two floating-point values for 3, one for 4. Entry 3 takes
// the value sent first and the one asked for second, so 12.5 in place of 20 reads "sent as 12.50,
// not 20.00"; swapped arguments would still format but state the reverse.
const TextTable<5> g_TextRowNotTaken = {{{
    // English
    {
        "not taken: the controller refused it with error %d",  // 0
        "not taken: the controller reports another value",     // 1
        "not sent: it could not be sent",                      // 2
        "sent as %.2f, not %.2f: lowered to stop within the stop distance",  // 3
        "not checked against the stop distance: the stop acceleration %.3f is not above 0",  // 4
    },
    // German
    {
        "nicht übernommen: Die Steuerung lehnte es mit Fehler %d ab",  // 0
        "nicht übernommen: Die Steuerung meldet einen anderen Wert",   // 1
        "nicht gesendet: Es konnte nicht gesendet werden",             // 2
        "als %.2f gesendet, nicht %.2f: gesenkt, um innerhalb der Stoppdistanz anzuhalten",  // 3
        "nicht mit der Stoppdistanz geprüft: Die Stoppbeschleunigung %.3f ist nicht größer als 0",  // 4
    },
    // French
    {
        "non pris : le contrôleur l'a refusé avec l'erreur %d",  // 0
        "non pris : le contrôleur indique une autre valeur",     // 1
        "non envoyé : il n'a pas pu être envoyé",                // 2
        "envoyé à %.2f, non %.2f : abaissé pour s'arrêter dans la distance d'arrêt",  // 3
        "non vérifié avec la distance d'arrêt : l'accélération d'arrêt %.3f n'est pas supérieure à 0",  // 4
    },
}}};
