#pragma once
// The slide loader's parameter-set file (.pq): "FileVersion=2.24", a "[PALLORA]" section
// with the 29 parameters by key, CR LF lines in Windows-1252.
#include <string>
#include <string_view>

#include "core/loader_params.h"

// Writes the file through the safe write (integers whole, reals with the settings file's
// adaptive decimals): 0, or the errno of the failure.
int WriteLoaderParameterSet(const std::string& path, const LoaderParameters& params);

// What one line of a parameter-set file does to the reader's state.
struct LoaderFileReader {
    LoaderParameters params;  // starts at all 0, as a read starts
    int sections = 0;         // "[PALLORA]" lines seen
    bool inSection = false;
    // The first parameter key whose value is no number (an integer parameter's also when
    // it lies outside the 32-bit range, a real one's beyond a double); empty when every value
    // was one.
    std::string badKey;

    // One key and value: "[PALLORA]" in the key opens the section, any other "[" closes
    // it; inside, an exact parameter key with a non-empty value sets the parameter (read by
    // ParseNumber, integers rounded half up), or notes the key in badKey when the value is no
    // number or an integer beyond the 32-bit range. Always 1.
    int ParseLine(const std::string& key, std::string value);
};

// Reads the file's text (decoded to UTF-8) line by line into reader. Lines with an empty key are skipped.
void ParseLoaderParameterSet(std::string_view text, LoaderFileReader& reader);
