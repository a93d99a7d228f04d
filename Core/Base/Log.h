#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Core/Base/LogOutput.h"

namespace base {

// A log with two kinds of outputs: HTML outputs get every entry decorated (a div) under an
// HTML header; text outputs get the bare text. No levels, no timestamps.
class Log {
 public:
  Log() = default;
  virtual ~Log();  // Close
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  // Closes the HTML page, says "log terminated" on text outputs and lets every output go;
  // later entries go nowhere.
  void Close();

  // Writes the HTML header through the output at once.
  void AddHtmlOutput(std::unique_ptr<LogOutput> output);
  // Writes "log initialized\n" through the output at once.
  void AddTextOutput(std::unique_ptr<LogOutput> output);

  std::size_t HtmlOutputCount() const { return mHtml.size(); }
  std::size_t TextOutputCount() const { return mText.size(); }
  LogOutput& HtmlOutput(std::size_t i) { return *mHtml[i]; }
  LogOutput& TextOutput(std::size_t i) { return *mText[i]; }

  // The page header of HTML outputs, and what closes the page.
  static const std::wstring& HtmlHeader();
  static constexpr const wchar_t* kHtmlFooter = L"</body></html>";

 private:
  std::vector<std::unique_ptr<LogOutput>> mHtml;
  std::vector<std::unique_ptr<LogOutput>> mText;
};

}  // namespace base
