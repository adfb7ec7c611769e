#pragma once
// Each operation's forms, named in its description (core/operation.cpp):
//   plain        - primitive by primitive from the settings as given: the reference (transform.cpp);
//   onBytes      - on settings prepared once, a line's bytes as its characters (lineforms.cpp);
//   inCharacters - UTF-8 lines whose columns or cut fall elsewhere than their bytes (characterforms.cpp);
//   inBlocks     - the block form for the prepared settings, or none (blockforms.cpp, built for two
//                  levels of instructions; blockchoice.cpp takes the one the processor runs).
#include "core/prepared.h"

namespace linotvor {

namespace plain {
LineResult replace(std::string_view line, const LineSettings& settings, std::string& work);
LineResult deleteContaining(std::string_view line, const LineSettings& settings, std::string& work);
LineResult deleteEmpty(std::string_view line, const LineSettings& settings, std::string& work);
LineResult append(std::string_view line, const LineSettings& settings, std::string& work);
LineResult cutToEnd(std::string_view line, const LineSettings& settings, std::string& work);
} // namespace plain

namespace onBytes {
LineResult replace(const Prepared& prepared, std::string_view line, std::string& work);
LineResult deleteContaining(const Prepared& prepared, std::string_view line, std::string& work);
LineResult deleteEmpty(const Prepared& prepared, std::string_view line, std::string& work);
LineResult append(const Prepared& prepared, std::string_view line, std::string& work);
LineResult cutToEnd(const Prepared& prepared, std::string_view line, std::string& work);
// The plain form of the prepared operation, for settings the others do not take.
LineResult plainForm(const Prepared& prepared, std::string_view line, std::string& work);
// No operation: nothing is written.
LineResult nothing(const Prepared& prepared, std::string_view line, std::string& work);
} // namespace onBytes

namespace inCharacters {
LineResult replace(const Prepared& prepared, std::string_view line, std::string& work);
LineResult deleteContaining(const Prepared& prepared, std::string_view line, std::string& work);
LineResult append(const Prepared& prepared, std::string_view line, std::string& work);
LineResult cutToEnd(const Prepared& prepared, std::string_view line, std::string& work);
} // namespace inCharacters

namespace inBlocks {
BlockForm replace(const Prepared& prepared);
// Every occurrence of a plain text replaced by one entry; none for other settings.
BlockForm replaceEvery(const Prepared& prepared);
BlockForm deleteContaining(const Prepared& prepared);
BlockForm deleteEmpty(const Prepared& prepared);
BlockForm append(const Prepared& prepared);
BlockForm cutToEnd(const Prepared& prepared);
} // namespace inBlocks

} // namespace linotvor
