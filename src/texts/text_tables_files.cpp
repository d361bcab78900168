// Texts of files the readers refuse and of correction data the controller did not take.
// Every entry is fixed: code refers to the entries by number.
#include "texts/text_tables.h"

// A refused file: the first sentence names the file, a second one the reason.
const TextTable<11> g_TextFileRefusal = {{{
    // English
    {
        "%s was refused; nothing of it was loaded or sent.",                      // 0
        "The section %s is missing.",                                             // 1
        "The section %s lacks %s.",                                               // 2
        "The value of %s, \"%s\", is not a number.",                              // 3
        "The value of %s, \"%s\", lies outside %s to %s.",                        // 4
        "The value of %s, \"%s\", is too large.",                                 // 5
        "It holds no macro (no \"mstart\" ... \"mend\").",                        // 6
        "Line %d is longer than %d characters.",                                  // 7
        "It is larger than %lld bytes, far more than a file of its kind holds.",  // 8
        "It is empty.",                                                           // 9
        "The macro that line %d starts has no \"mend\".",                         // 10
    },
    // German
    {
        "%s wurde abgelehnt; nichts davon wurde geladen oder gesendet.",               // 0
        "Der Abschnitt %s fehlt.",                                                     // 1
        "Im Abschnitt %s fehlt %s.",                                                   // 2
        "Der Wert von %s, „%s“, ist keine Zahl.",                                      // 3
        "Der Wert von %s, „%s“, liegt außerhalb von %s bis %s.",                       // 4
        "Der Wert von %s, „%s“, ist zu groß.",                                         // 5
        "Sie enthält kein Makro (kein „mstart“ ... „mend“).",                          // 6
        "Zeile %d ist länger als %d Zeichen.",                                         // 7
        "Sie ist größer als %lld Bytes, weit mehr als eine Datei ihrer Art enthält.",  // 8
        "Sie ist leer.",                                                               // 9
        "Dem Makro, das Zeile %d beginnt, fehlt das „mend“.",                          // 10
    },
    // French
    {
        "%s a été refusé ; rien n'en a été chargé ni envoyé.",                          // 0
        "La section %s manque.",                                                        // 1
        "Dans la section %s, il manque %s.",                                            // 2
        "La valeur de %s, « %s », n'est pas un nombre.",                                // 3
        "La valeur de %s, « %s », n'est pas comprise entre %s et %s.",                  // 4
        "La valeur de %s, « %s », est trop grande.",                                    // 5
        "Il ne contient aucune macro (pas de « mstart » ... « mend »).",                // 6
        "La ligne %d dépasse %d caractères.",                                           // 7
        "Il dépasse %lld octets, bien plus que n'en contient un fichier de ce genre.",  // 8
        "Il est vide.",                                                                 // 9
        "La macro que commence la ligne %d n'a pas de « mend ».",                       // 10
    },
}}};

// Further reasons a macro file is refused, after g_TextFileRefusal's first sentence.
const TextTable<3> g_TextMacroFileRefusal = {{{
    // English
    {
        "Line %d begins with \"mstart\" but names no macro 0 to 8.",  // 0
        "It is a macro as read from the controller, without \"mstart\" and \"mend\". To send it as "
        "macro n, add a first line \"mstart n\" (n from 0 to 8) and replace its last line \"#\" by "
        "\"mend\".",                                                // 1
        "Line %d holds \"mend\" where no macro is being defined.",  // 2
    },
    // German
    {
        "Zeile %d beginnt mit „mstart“, nennt aber kein Makro 0 bis 8.",  // 0
        "Sie ist ein aus der Steuerung gelesenes Makro, ohne „mstart“ und „mend“. Um sie als Makro n "
        "zu senden, fügen Sie als erste Zeile „mstart n“ ein (n von 0 bis 8) und ersetzen Sie ihre "
        "letzte Zeile „#“ durch „mend“.",                          // 1
        "Zeile %d enthält „mend“, wo kein Makro definiert wird.",  // 2
    },
    // French
    {
        "La ligne %d commence par « mstart » mais ne nomme aucune macro de 0 à 8.",  // 0
        "C'est une macro lue dans le contrôleur, sans « mstart » ni « mend ». Pour l'envoyer comme "
        "macro n, ajoutez une première ligne « mstart n » (n de 0 à 8) et remplacez sa dernière "
        "ligne « # » par « mend ».",                                                       // 1
        "La ligne %d contient « mend » là où aucune macro n'est en cours de définition.",  // 2
    },
}}};

// Why correction data did not reach the stage memory, after the correction page's error text.
const TextTable<9> g_TextCorrFailure = {{{
    // English
    {
        "The file could not be read.",                                             // 0
        "A table of the file ends before its last point.",                         // 1
        "The controller refused a value.",                                         // 2
        "The controller's number of points differs from the file.",                // 3
        "The controller did not store the data.",                                  // 4
        "The link to the controller was lost.",                                    // 5
        "The file holds no correction data.",                                      // 6
        "The controller keeps no temperature compensation, which the file uses.",  // 7
        "A reply of the controller did not answer its question.",                  // 8
    },
    // German
    {
        "Die Datei konnte nicht gelesen werden.",                                  // 0
        "Eine Tabelle der Datei endet vor ihrem letzten Punkt.",                   // 1
        "Die Steuerung hat einen Wert abgelehnt.",                                 // 2
        "Die Punktzahl der Steuerung weicht von der Datei ab.",                    // 3
        "Die Steuerung hat die Daten nicht gespeichert.",                          // 4
        "Die Verbindung zur Steuerung ist verloren.",                              // 5
        "Die Datei enthält keine Korrekturdaten.",                                 // 6
        "Die Steuerung kennt keine Temperaturkompensation, die Datei nutzt sie.",  // 7
        "Eine Antwort der Steuerung passte nicht zu ihrer Frage.",                 // 8
    },
    // French
    {
        "Le fichier n'a pas pu être lu.",                                                   // 0
        "Une table du fichier s'arrête avant son dernier point.",                           // 1
        "Le contrôleur a refusé une valeur.",                                               // 2
        "Le nombre de points du contrôleur diffère de celui du fichier.",                   // 3
        "Le contrôleur n'a pas enregistré les données.",                                    // 4
        "La liaison avec le contrôleur a été perdue.",                                      // 5
        "Le fichier ne contient aucune donnée de correction.",                              // 6
        "Le contrôleur ne gère pas la compensation de température qu'utilise le fichier.",  // 7
        "Une réponse du contrôleur ne correspondait pas à sa question.",                    // 8
    },
}}};

// A file cut off, or lengthened, which every reader refuses: the file ends inside a line, or a
// table section holds fewer or more lines than its header announces.
const TextTable<3> g_TextFileCut = {{{
    // English
    {
        "Line %d, \"%s\", has no line end: the file may have been cut off there. If the line is "
        "whole, a line end after it is enough.",                                    // 0
        "The section %s holds %d of its %lld lines.",                               // 1
        "The section %s holds %d lines, more than the %lld its header announces.",  // 2
    },
    // German
    {
        "Zeile %d, „%s“, hat kein Zeilenende: die Datei wurde dort womöglich abgeschnitten. Ist die "
        "Zeile vollständig, genügt ein Zeilenende nach ihr.",                               // 0
        "Der Abschnitt %s enthält %d seiner %lld Zeilen.",                                  // 1
        "Der Abschnitt %s enthält %d Zeilen, mehr als die %lld, die sein Kopf ankündigt.",  // 2
    },
    // French
    {
        "La ligne %d, « %s », n'a pas de fin de ligne : le fichier a peut-être été coupé là. Si la "
        "ligne est complète, une fin de ligne après elle suffit.",                      // 0
        "La section %s contient %d de ses %lld lignes.",                                // 1
        "La section %s contient %d lignes, plus que les %lld qu'annonce son en-tête.",  // 2
    },
}}};

// What no line of a text file holds, and a line whose key is no key.
const TextTable<4> g_TextFileLines = {{{
    // English
    {
        "Line %d holds a NUL character, which no line of a text file holds.",  // 0
        "Line %d holds a carriage return that ends no line, while the file's lines end in line "
        "feeds.",  // 1
        "Line %d, \"%s\", is not taken as %s: a key stands at the start of its line, with \"=\" "
        "right after it.",                                                                          // 2
        "Line %d holds the control character 0x%02llX, which no command to the controller holds.",  // 3
    },
    // German
    {
        "Zeile %d enthält ein NUL-Zeichen, das keine Zeile einer Textdatei enthält.",  // 0
        "Zeile %d enthält einen Wagenrücklauf, der keine Zeile beendet, während die Zeilen der Datei "
        "mit Zeilenvorschüben enden.",  // 1
        "Zeile %d, „%s“, wird nicht als %s gelesen: ein Schlüssel steht am Anfang seiner Zeile, direkt "
        "gefolgt von „=“.",                                                                        // 2
        "Zeile %d enthält das Steuerzeichen 0x%02llX, das kein Befehl an die Steuerung enthält.",  // 3
    },
    // French
    {
        "La ligne %d contient un caractère NUL, qu'aucune ligne d'un fichier texte ne contient.",  // 0
        "La ligne %d contient un retour chariot qui ne termine aucune ligne, alors que les lignes du "
        "fichier se terminent par des sauts de ligne.",  // 1
        "La ligne %d, « %s », n'est pas lue comme %s : une clé se trouve au début de sa ligne, suivie "
        "directement de « = ».",  // 2
        "La ligne %d contient le caractère de contrôle 0x%02llX, qu'aucune commande au contrôleur ne "
        "contient.",  // 3
    },
}}};

// A line the readers, as the Windows program, take otherwise than it seems meant: a key or a
// section written in other letter case, a line that holds "[" but names no section, an
// end-of-file mark before the end; a file in an encoding no reader takes; a value sent to the
// controller as the file holds it that its command cannot hold; a line that heads no section
// in a file that lacks the section it is the header of, written otherwise; a line that holds
// a section's header after other text.
const TextTable<12> g_TextFileForms = {{{
    // English
    {
        "Line %d, \"%s\", writes the key %s in other letter case: keys are told apart by their case, "
        "so the line is not read as that key.",  // 0
        "Line %d, \"%s\", writes the section %s in other letter case: section names are told apart by "
        "their case, so its keys would not be read.",  // 1
        "Line %d, \"%s\", holds \"[\" and is therefore read as a section header, but names no section "
        "of the file: %s and the other keys after it would not be read.",  // 2
        "Line %d holds the end-of-file mark Ctrl-Z, and the file goes on behind it: reading stops at "
        "that mark, so the rest would not be read.",  // 3
        "The file is written in UTF-16. The program reads its files as Windows-1252 or UTF-8 text: "
        "save it in one of those encodings.",  // 4
        "The value of %s, \"%s\", is longer than the %lld characters its command to the controller "
        "holds.",  // 5
        "Line %d, \"%s\", is read as the header of no section, and the file lacks the section %s: a "
        "line meant to head it must read %s.",  // 6
        "Line %d, \"%s\", holds the section header %s and is therefore read as one: what follows it "
        "would be read into that section.",  // 7
        "The value of %s, \"%s\", holds the control character 0x%02llX, which the program does not send "
        "to the controller.",  // 8
        "Line %d, \"%s\", holds \"]\" but heads no section: %s and the other keys after it would not "
        "be read into the section it names.",  // 9
        "Line %d, \"%s\", heads no section the program reads: a line meant to head the section %s must "
        "read %s.",  // 10
        "Line %d, \"%s\", gives %s a second time in the section %s: only the second value would be "
        "taken.",  // 11
    },
    // German
    {
        "Zeile %d, „%s“, schreibt den Schlüssel %s in anderer Groß- und Kleinschreibung: Schlüssel "
        "werden nach ihr unterschieden, die Zeile wird also nicht als dieser Schlüssel gelesen.",  // 0
        "Zeile %d, „%s“, schreibt den Abschnitt %s in anderer Groß- und Kleinschreibung: "
        "Abschnittsnamen werden nach ihr unterschieden, seine Schlüssel würden also nicht "
        "gelesen.",  // 1
        "Zeile %d, „%s“, enthält „[“ und wird daher als Abschnittskopf gelesen, nennt aber keinen "
        "Abschnitt der Datei: %s und die weiteren Schlüssel danach würden nicht gelesen.",  // 2
        "Zeile %d enthält die Dateiende-Marke Strg+Z, und die Datei geht hinter ihr weiter: das Lesen "
        "hört an dieser Marke auf, der Rest würde also nicht gelesen.",  // 3
        "Die Datei ist in UTF-16 geschrieben. Das Programm liest seine Dateien als Text in "
        "Windows-1252 oder UTF-8: speichern Sie sie in einer dieser Kodierungen.",  // 4
        "Der Wert von %s, „%s“, ist länger als die %lld Zeichen, die sein Befehl an die Steuerung "
        "fasst.",  // 5
        "Zeile %d, „%s“, wird als Kopf keines Abschnitts gelesen, und der Datei fehlt der Abschnitt "
        "%s: eine Zeile, die ihn beginnen soll, muss %s lauten.",  // 6
        "Zeile %d, „%s“, enthält den Abschnittskopf %s und wird daher als solcher gelesen: was ihr "
        "folgt, würde in diesen Abschnitt gelesen.",  // 7
        "Der Wert von %s, „%s“, enthält das Steuerzeichen 0x%02llX, das das Programm nicht an die "
        "Steuerung sendet.",  // 8
        "Zeile %d, „%s“, enthält „]“, beginnt aber keinen Abschnitt: %s und die weiteren Schlüssel "
        "danach würden nicht in den Abschnitt gelesen, den sie nennt.",  // 9
        "Zeile %d, „%s“, beginnt keinen Abschnitt, den das Programm liest: eine Zeile, die den "
        "Abschnitt %s beginnen soll, muss %s lauten.",  // 10
        "Zeile %d, „%s“, gibt %s im Abschnitt %s ein zweites Mal an: nur der zweite Wert würde "
        "übernommen.",  // 11
    },
    // French
    {
        "La ligne %d, « %s », écrit la clé %s avec une autre casse : les clés se distinguent par leur "
        "casse, la ligne n'est donc pas lue comme cette clé.",  // 0
        "La ligne %d, « %s », écrit la section %s avec une autre casse : les noms de section se "
        "distinguent par leur casse, ses clés ne seraient donc pas lues.",  // 1
        "La ligne %d, « %s », contient « [ » et est donc lue comme un en-tête de section, mais ne nomme "
        "aucune section du fichier : %s et les autres clés qui la suivent ne seraient pas lues.",  // 2
        "La ligne %d contient la marque de fin de fichier Ctrl+Z, et le fichier continue après elle : "
        "la lecture s'arrête à cette marque, le reste ne serait donc pas lu.",  // 3
        "Le fichier est écrit en UTF-16. Le programme lit ses fichiers comme du texte Windows-1252 ou "
        "UTF-8 : enregistrez-le dans l'un de ces codages.",  // 4
        "La valeur de %s, « %s », dépasse les %lld caractères que contient sa commande au "
        "contrôleur.",  // 5
        "La ligne %d, « %s », est lue comme l'en-tête d'aucune section, et il manque au fichier la "
        "section %s : une ligne destinée à l'ouvrir doit être %s.",  // 6
        "La ligne %d, « %s », contient l'en-tête de section %s et est donc lue comme tel : ce qui la "
        "suit serait lu dans cette section.",  // 7
        "La valeur de %s, « %s », contient le caractère de contrôle 0x%02llX, que le programme "
        "n'envoie pas au contrôleur.",  // 8
        "La ligne %d, « %s », contient « ] » mais n'ouvre aucune section : %s et les autres clés qui "
        "la suivent ne seraient pas lues dans la section qu'elle nomme.",  // 9
        "La ligne %d, « %s », n'ouvre aucune section que lit le programme : une ligne destinée à ouvrir "
        "la section %s doit être %s.",  // 10
        "La ligne %d, « %s », donne %s une seconde fois dans la section %s : seule la seconde valeur "
        "serait reprise.",  // 11
    },
}}};

// A line of a file of some parameters only (.ins) that the program does not take: a key under no
// section the program reads (before the first section header, or under one of a section no
// reader knows), a key its section does not hold, a line that is no key, comment or header. Named
// behind the key, or the line, in the error protocol and in batch mode on standard error.
const TextTable<3> g_TextKeysNotTaken = {{{
    // English
    {
        "line %d stands in no section the program reads: not taken",        // 0
        "line %d holds no key of its section: not taken",                   // 1
        "line %d is no key, no comment and no section header: not taken",  // 2
    },
    // German
    {
        "Zeile %d steht in keinem Abschnitt, den das Programm liest: nicht übernommen",                // 0
        "Zeile %d enthält keinen Schlüssel ihres Abschnitts: nicht übernommen",                        // 1
        "Zeile %d ist weder Schlüssel noch Kommentar noch Abschnittskopf: nicht übernommen",  // 2
    },
    // French
    {
        "la ligne %d ne se trouve dans aucune section que lit le programme : non reprise",         // 0
        "la ligne %d ne contient aucune clé de sa section : non reprise",                          // 1
        "la ligne %d n'est ni une clé, ni un commentaire, ni un en-tête de section : non reprise",  // 2
    },
}}};
