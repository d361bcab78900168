#pragma once
// The slide loader's parameter-set file (.pq): "FileVersion=2.24", a "[PALLORA]" section
// with the 29 parameters by key, CR LF lines in Windows-1252.
#include <set>
#include <string>
#include <string_view>

#include "core/loader_params.h"
#include "files/file_values.h"

// Writes the file through the safe write (integers whole, reals with the settings file's
// adaptive decimals): 0, or the errno of the failure.
int WriteLoaderParameterSet(const std::string& path, const LoaderParameters& params);

// What one line of a parameter-set file does to the reader's state.
struct LoaderFileReader {
    LoaderParameters params;  // starts at all 0, as a read starts
    int sections = 0;         // "[PALLORA]" lines seen
    bool inSection = false;
    std::set<std::string> keys;  // the parameter keys met in the section
    struct {
        int line = 0;  // 0: none since "[PALLORA]"
        std::string text;
    } notAHeader;  // the last line read as a section line of no section the reader knows
    // The first thing that makes the file no whole parameter set, in the order the reader meets
    // it: what its lines break (files/text_file.h), a parameter's value that is no number of
    // its kind (an empty one too) or lies beyond what its command carries, a key with blanks
    // or tabs around it; then a file without "[PALLORA]" or a parameter it lacks (every writer
    // writes all 29). Empty for a whole file.
    FileRefusal refusal;

    // One key and value: "[PALLORA]" in the key opens the section (and refuses the file when
    // other text stands before it: a comment that names it), any other "[" closes it (and
    // refuses the file when it names it in another case, or when a parameter follows it);
    // inside, an exact parameter key sets the parameter (read by ParseNumber, integers
    // rounded half up, the value taken whole however long it is), or refuses the file when
    // the value is no number of it. line: where the key stands, for a refusal that names
    // it. Always 1.
    int ParseLine(const std::string& key, std::string value, int line = 0, std::string_view lineText = {});
};

// Reads the file's bytes line by line into reader and then notes what the file lacks. Lines
// with an empty key are skipped; a last line cut inside gives no value.
void ParseLoaderParameterSet(std::string_view bytes, LoaderFileReader& reader);

// The most bytes a parameter-set file may hold: many times its 29 parameters. A larger file is
// none.
inline constexpr long long kLoaderFileMaxBytes = 1LL << 20;
// The file's bytes (files/file_bytes.h, at most kLoaderFileMaxBytes); the refusal of a file that
// cannot be read, empty when read.
FileRefusal ReadLoaderFileBytes(const std::string& path, std::string& bytes);
