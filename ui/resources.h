#pragma once

namespace linotvor {

// Registers every picture resource of the windows; harmless when called again.
void initResources();

} // namespace linotvor
