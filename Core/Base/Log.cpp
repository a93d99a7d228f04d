/*
 * Opens and closes the log's outputs. An HTML output gets the page header when it is added and the
 * footer when the log closes; a text output gets a start line and an end line. Close empties both
 * lists, so a second call writes nothing, including the destructor's call after an explicit Close.
 */
#include "Core/Base/Log.h"

namespace base {

const std::wstring& Log::HtmlHeader() {
  // The file is written in UTF-8, so that is what the page declares.
  static const std::wstring header =
      L"<html><head><meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">"
      L"<meta http-equiv=Content-Language content=ru><style>\n"
      L"body {font-family:verdana;}\n"
      L"hr { size:1px;color:000000 }\n"
      L"div.error { border-width:0 0 0 0px;border-style:solid;border-color:FF0000;color:AA0000;"
      L"background:#CCCCCC;font-weight:bold;padding-bottom:0px; }\n"
      L"span.info { color:000000; }\n"
      L"div.block { border-width:1px;border-style:solid;border-color:000000;padding:3px;margin-bottom:5px; }\n"
      L"div.blockhead { border-width:0px;padding:3px; font-weight:bold ;color:000000;background:#DDDDDD;}\n"
      L"</style></head>\n"
      L"<body>\n";
  return header;
}

Log::~Log() { Close(); }

void Log::Close() {
  for (auto& output : mHtml) {
    // Each output is released right after its last line is written.
    output->Write(kHtmlFooter);
    output.reset();
  }
  for (auto& output : mText) {
    output->Write(L"log terminated\n");
    output.reset();
  }
  mHtml.clear();
  mText.clear();
}

void Log::AddHtmlOutput(std::unique_ptr<LogOutput> output) {
  // A null output is ignored rather than stored.
  if (!output) return;
  output->Write(HtmlHeader());
  mHtml.push_back(std::move(output));
}

void Log::AddTextOutput(std::unique_ptr<LogOutput> output) {
  if (!output) return;
  output->Write(L"log initialized\n");
  mText.push_back(std::move(output));
}

}  // namespace base
