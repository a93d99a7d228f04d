#pragma once
// The screen of a "--pack" run: its Init writes one pack per mount of the file manager from
// the loose files under the mount's prefix.

#include <string>

#include "Core/Base/Result.h"
#include "Framework/Widget/BaseBoard.h"

namespace gui {

class PackScreen : public widget::BaseBoard {
 public:
  // `argument`: what followed "--pack" on the command line (nothing reads it).
  explicit PackScreen(std::wstring argument);

  // Every mount in prefix order; the first failure is returned.
  QSResultEnum Init() override;
  // The pack `packFile` from every file under `prefix` (both relative to the current folder).
  static QSResultEnum WritePack(const std::wstring& prefix, const std::wstring& packFile);

  const std::wstring& GetArgument() const { return mArgument; }

 private:
  std::wstring mArgument;
};

}  // namespace gui
