// Why a file was not taken at all: it cannot be read, or it holds nothing of its kind. The
// refusal's first sentence (g_TextFileRefusal, entry 0) names the file. Entry 6 is why a
// file was not saved (the box of a failed save, files/save_error.h).
#include "texts/text_tables.h"

const TextTable<7> g_TextFileAccess = {{{
    // English
    {
        "It does not exist.",                                                                        // 0
        "It is a folder, not a file.",                                                               // 1
        "It cannot be read.",                                                                        // 2
        "It holds no parameters.",                                                                   // 3
        "It holds no row of positions.",                                                             // 4
        "It is no regular file but a device, a pipe or a socket, which the program does not read.",  // 5
        "It is no regular file but a device, a pipe or a socket, which the program does not "
        "replace.",  // 6
    },
    // German
    {
        "Sie existiert nicht.",                     // 0
        "Sie ist ein Ordner, keine Datei.",         // 1
        "Sie kann nicht gelesen werden.",           // 2
        "Sie enthält keine Parameter.",             // 3
        "Sie enthält keine Zeile mit Positionen.",  // 4
        "Sie ist keine gewöhnliche Datei, sondern ein Gerät, eine Pipe oder ein Socket, die das "
        "Programm nicht liest.",  // 5
        "Sie ist keine gewöhnliche Datei, sondern ein Gerät, eine Pipe oder ein Socket, die das "
        "Programm nicht ersetzt.",  // 6
    },
    // French
    {
        "Il n'existe pas.",                           // 0
        "C'est un dossier, pas un fichier.",          // 1
        "Il ne peut pas être lu.",                    // 2
        "Il ne contient aucun paramètre.",            // 3
        "Il ne contient aucune ligne de positions.",  // 4
        "Ce n'est pas un fichier ordinaire mais un périphérique, un tube ou un socket, que le "
        "programme ne lit pas.",  // 5
        "Ce n'est pas un fichier ordinaire mais un périphérique, un tube ou un socket, que le "
        "programme ne remplace pas.",  // 6
    },
}}};

// A batch line's file whose name, folder or whole path is longer than the program takes: the
// one line standard error gets.
const TextTable<3> g_TextLongName = {{{
    // English
    {
        "The file name \"%s\" is longer than the %d characters the program takes.",  // 0
        "The folder \"%s\" is longer than the %d characters the program takes.",     // 1
        "The path \"%s\" is longer than the %d characters the program takes.",       // 2
    },
    // German
    {
        "Der Dateiname „%s“ ist länger als die %d Zeichen, die das Programm annimmt.",  // 0
        "Der Ordner „%s“ ist länger als die %d Zeichen, die das Programm annimmt.",     // 1
        "Der Pfad „%s“ ist länger als die %d Zeichen, die das Programm annimmt.",       // 2
    },
    // French
    {
        "Le nom de fichier « %s » dépasse les %d caractères que le programme accepte.",  // 0
        "Le dossier « %s » dépasse les %d caractères que le programme accepte.",         // 1
        "Le chemin « %s » dépasse les %d caractères que le programme accepte.",          // 2
    },
}}};
