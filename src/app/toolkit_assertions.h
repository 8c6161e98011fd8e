#pragma once
// The toolkit's own checks of its callers: a failed one is written to the application log on
// the "wx" logger and never shown in the toolkit's box, whose Stop would end the program in
// front of a class. The toolkit's call then returns as failed, and what made it fails as any
// refused picture or operation does.
#include <string>

namespace lumora {

// The log line of one failed check.
std::string toolkit_assertion_text(const std::string& file, int line, const std::string& function,
                                   const std::string& condition, const std::string& message);

// Makes every later failed check of the toolkit a log line.
void install_toolkit_assertion_log();

}  // namespace lumora
