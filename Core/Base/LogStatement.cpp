/*
 * Builds one formatter per log output when a statement starts, feeds each argument to all of them,
 * and writes each output's entry when the statement is destroyed. HTML entries are escaped and
 * wrapped in the decorations collected by operator<<, while text entries go out bare. Which
 * outputs get the entry is fixed at construction.
 */
#include "Core/Base/LogStatement.h"

namespace base {

LogDecoration MakeLogDecoration(const std::wstring& className) {
  Formatter prefix(L"<div class=\"%s\">");
  prefix << className;
  prefix.Flush();
  return {prefix.Str(), L"</div>"};
}

LogDecoration MakeBlockDecoration() { return {L"<div class=\"block\">", L"</div>"}; }

std::wstring EscapeHtml(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    switch (c) {
      case L'&': out += L"&amp;"; break;
      case L'<': out += L"&lt;"; break;
      case L'>': out += L"&gt;"; break;
      case L'"': out += L"&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

LogStatement::LogStatement(Log& log, const wchar_t* format, LogSource source)
    : LogStatement(log, std::wstring(format ? format : L""), source) {}

LogStatement::LogStatement(Log& log, const std::wstring& format, LogSource source) : mSource(source) {
  for (std::size_t i = 0; i < log.HtmlOutputCount(); ++i) mHtml.emplace_back(format, log.HtmlOutput(i));
  for (std::size_t i = 0; i < log.TextOutputCount(); ++i) mText.emplace_back(format, log.TextOutput(i));
}

LogStatement& LogStatement::operator<<(const LogDecoration& decoration) {
  for (LogMessage& m : mHtml) {
    m.prefix += decoration.prefix;
    // Suffixes are inserted at the front, so a later, inner decoration closes before an earlier,
    // outer one.
    m.suffix.insert(0, decoration.suffix);
  }
  return *this;
}

LogStatement::~LogStatement() {
  // Nothing here may throw: the conversions and outputs never do, and allocation
  // failure is the only exception left.
  try {
    for (LogMessage& m : mHtml) {
      m.formatter.Flush();
      // Only the formatted text is escaped; prefix and suffix are markup and go in as they are,
      // class name included.
      m.output->Write(m.prefix + EscapeHtml(m.formatter.Str()) + m.suffix);
    }
    for (LogMessage& m : mText) {
      m.formatter.Flush();
      m.output->Write(m.formatter.Str());
    }
  } catch (...) {
  }
}

}  // namespace base
