// Why a file was not taken at all: it cannot be read, or it holds nothing of its kind. The
// refusal's first sentence (g_TextFileRefusal, entry 0) names the file.
#include "texts/text_tables.h"

const TextTable<5> g_TextFileAccess = {{{
    // English
    {
        "It does not exist.",             // 0
        "It is a folder, not a file.",    // 1
        "It cannot be read.",             // 2
        "It holds no parameters.",        // 3
        "It holds no row of positions.",  // 4
    },
    // German
    {
        "Sie existiert nicht.",                     // 0
        "Sie ist ein Ordner, keine Datei.",         // 1
        "Sie kann nicht gelesen werden.",           // 2
        "Sie enthält keine Parameter.",             // 3
        "Sie enthält keine Zeile mit Positionen.",  // 4
    },
    // French
    {
        "Il n'existe pas.",                           // 0
        "C'est un dossier, pas un fichier.",          // 1
        "Il ne peut pas être lu.",                    // 2
        "Il ne contient aucun paramètre.",            // 3
        "Il ne contient aucune ligne de positions.",  // 4
    },
}}};
