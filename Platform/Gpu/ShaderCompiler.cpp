/*
 * Checks a GLSL 330 text against a narrow set of rules and wraps it with a generated main.
 * CompileShader first resolves the profile, then runs Checker to tokenize the text and match
 * brackets; both of those stop at the first error. It then walks the top-level declarations.
 * Uniforms become ConstantInfo entries with registers assigned in order, vertex inputs become bits
 * in a mask, and the pixel colour output is recorded. Errors from this walk accumulate and fail
 * together. On success the text, with main appended, goes into ShaderCode, and the same constants
 * go into a ConstantTable. Its handles are 1-based indices, and its setters call the device's
 * vertex or pixel constant setter by stage.
 */
#include "Platform/Gpu/ShaderCompiler.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "Platform/Gpu/Device.h"

namespace gpu {

namespace {

// Each name's index equals its VertexInput value, so the slot found by name while parsing inputs
// is also its bit number in inputMask; the static_assert keeps table and enum the same length.
constexpr const char* kInputNames[] = {
    "POSITION", "NORMAL", "COLOR0", "COLOR1", "TEXCOORD0", "TEXCOORD1",
    "TEXCOORD2", "TEXCOORD3", "TEXCOORD4", "TEXCOORD5", "TEXCOORD6", "TEXCOORD7",
};
static_assert(std::size(kInputNames) == static_cast<std::size_t>(VertexInput::Count));

// Names the device uses in the code it adds.
constexpr std::string_view kReservedPrefix = "gpu_";

// floatRegisters caps the four-float registers a text's uniforms may take and samplers caps its
// sampler2D uniforms; both vertex profiles allow zero samplers, so any sampler2D uniform in a
// vertex text fails.
struct Profile {
  std::string_view name;
  ShaderStage stage;
  std::uint32_t floatRegisters;
  std::uint32_t samplers;
};

constexpr Profile kProfiles[] = {
    {"vs_1_1", ShaderStage::Vertex, 96, 0},
    {"vs_2_0", ShaderStage::Vertex, kVertexConstantRegisters, 0},
    {"ps_2_0", ShaderStage::Pixel, 32, kMaxSamplers},
};

// text views into the shader text given to Checker, so tokens stay valid only while that text
// lives; line is where the token starts.
struct Token {
  enum Kind { Identifier, Number, Punct, Directive } kind;
  std::string_view text;
  int line;
};

// Tokenize and CheckBrackets stop at their first error, while CompileShader keeps calling Error
// afterwards, so every later error joins the same message string and sets Failed.
class Checker {
 public:
  Checker(std::string_view text, std::string name) : mText(text), mName(std::move(name)) {}

  void Error(int line, std::string_view message) {
    mMessages += mName + "(" + std::to_string(line) + "): error: ";
    mMessages.append(message);
    mMessages += '\n';
    mFailed = true;
  }
  bool Failed() const { return mFailed; }
  std::string& Messages() { return mMessages; }
  const std::vector<Token>& Tokens() const { return mTokens; }

  // Whitespace and comments produce no tokens, and lineStart stays true until some other token
  // appears on the line, so a '#' after only a block comment on its line is still taken as a
  // directive.
  bool Tokenize() {
    int line = 1;
    bool lineStart = true;
    std::size_t i = 0;
    const std::size_t n = mText.size();
    while (i < n) {
      const char c = mText[i];
      if (c == '\n') {
        ++line;
        lineStart = true;
        ++i;
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        ++i;
        continue;
      }
      if (c == '/' && i + 1 < n && mText[i + 1] == '/') {
        while (i < n && mText[i] != '\n') ++i;
        continue;
      }
      // Newlines inside the comment still advance line so later tokens keep correct line numbers;
      // an unclosed comment is reported at the line where it opened.
      if (c == '/' && i + 1 < n && mText[i + 1] == '*') {
        const int startLine = line;
        i += 2;
        while (i + 1 < n && !(mText[i] == '*' && mText[i + 1] == '/')) {
          if (mText[i] == '\n') ++line;
          ++i;
        }
        if (i + 1 >= n) {
          Error(startLine, "unterminated comment");
          return false;
        }
        i += 2;
        continue;
      }
      // The whole directive line becomes one token, trailing spaces included; a backslash before a
      // newline continues it, stepping past both characters and counting the extra line.
      if (c == '#') {
        if (!lineStart) {
          Error(line, "'#' inside a line");
          return false;
        }
        const std::size_t start = i;
        const int startLine = line;
        while (i < n && mText[i] != '\n') {
          if (mText[i] == '\\' && i + 1 < n && mText[i + 1] == '\n') {
            ++line;
            ++i;
          }
          ++i;
        }
        mTokens.push_back({Token::Directive, mText.substr(start, i - start), startLine});
        continue;
      }
      lineStart = false;
      const unsigned char u = static_cast<unsigned char>(c);
      if (std::isalpha(u) || c == '_') {
        const std::size_t start = i;
        while (i < n && (std::isalnum(static_cast<unsigned char>(mText[i])) || mText[i] == '_')) ++i;
        mTokens.push_back({Token::Identifier, mText.substr(start, i - start), line});
        continue;
      }
      // Numbers run greedily over letters, digits, dots and underscores, with a sign only right
      // after e or E, so "1.5e-3f", "2." and ".5" are each one token.
      if (std::isdigit(u) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(mText[i + 1])))) {
        const std::size_t start = i;
        while (i < n) {
          const char d = mText[i];
          if (std::isalnum(static_cast<unsigned char>(d)) || d == '.' || d == '_') {
            ++i;
          } else if ((d == '+' || d == '-') && (mText[i - 1] == 'e' || mText[i - 1] == 'E')) {
            ++i;
          } else {
            break;
          }
        }
        mTokens.push_back({Token::Number, mText.substr(start, i - start), line});
        continue;
      }
      // Each punctuation character is its own token, so "==" is two; later steps look only at
      // brackets, ';' and single-character text.
      if (std::strchr("(){}[];,.=+-*/%<>!&|^~?:", c) != nullptr) {
        mTokens.push_back({Token::Punct, mText.substr(i, 1), line});
        ++i;
        continue;
      }
      Error(line, std::string("unexpected character '") + c + "'");
      return false;
    }
    return true;
  }

  // Uses a stack of open brackets: "f(a[1)" fails at ')' because '[' is on top. An unclosed
  // bracket at the end is reported at the innermost one still open.
  bool CheckBrackets() {
    std::vector<const Token*> open;
    for (const Token& token : mTokens) {
      if (token.kind != Token::Punct) continue;
      const char c = token.text[0];
      if (c == '(' || c == '{' || c == '[') {
        open.push_back(&token);
      } else if (c == ')' || c == '}' || c == ']') {
        const char want = c == ')' ? '(' : c == '}' ? '{' : '[';
        if (open.empty() || open.back()->text[0] != want) {
          Error(token.line, std::string("unmatched '") + c + "'");
          return false;
        }
        open.pop_back();
      }
    }
    if (!open.empty()) {
      Error(open.back()->line, std::string("'") + open.back()->text[0] + "' is never closed");
      return false;
    }
    return true;
  }

 private:
  std::string_view mText;
  std::string mName;
  std::string mMessages;
  std::vector<Token> mTokens;
  bool mFailed = false;
};

// Only these six spellings are accepted; int types, arrays and other types make the callers reject
// the declaration.
bool ParseType(std::string_view word, ConstantType& type) {
  static constexpr std::pair<std::string_view, ConstantType> kTypes[] = {
      {"float", ConstantType::Float}, {"vec2", ConstantType::Vec2},
      {"vec3", ConstantType::Vec3},   {"vec4", ConstantType::Vec4},
      {"mat4", ConstantType::Mat4},   {"sampler2D", ConstantType::Sampler2D},
  };
  for (const auto& [name, value] : kTypes) {
    if (word == name) {
      type = value;
      return true;
    }
  }
  return false;
}

bool IsPrecision(std::string_view word) {
  return word == "lowp" || word == "mediump" || word == "highp";
}

// "// sky vertex" as the first line gives "sky vertex" with surrounding spaces trimmed; with no
// opening comment, or a blank one, the name is "shader".
std::string TextName(std::string_view text) {
  if (text.substr(0, 2) != "//") return "shader";
  std::string_view line = text.substr(2, text.find('\n') == std::string_view::npos
                                             ? std::string_view::npos
                                             : text.find('\n') - 2);
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) line.remove_prefix(1);
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
  return line.empty() ? std::string("shader") : std::string(line);
}

}  // namespace

// Out-of-range values such as Count give "?".
const char* VertexInputName(VertexInput input) {
  const auto index = static_cast<std::size_t>(input);
  return index < std::size(kInputNames) ? kInputNames[index] : "?";
}

Result CompileShader(std::string_view text, std::string_view entry, std::string_view profileName,
                     CompiledShader& out) {
  // Resetting first means every failure path leaves code and constants null.
  out = CompiledShader{};
  const std::string name = TextName(text);
  const Profile* profile = nullptr;
  for (const Profile& candidate : kProfiles) {
    if (candidate.name == profileName) profile = &candidate;
  }
  if (!profile) {
    out.messages = name + ": error: unknown profile '" + std::string(profileName) + "'\n";
    return Result::Fail;
  }
  const ShaderStage stage = profile->stage;
  Checker check(text, name);
  // These errors end compilation at once, because the declaration walk relies on a token list and
  // balanced brackets.
  if (!check.Tokenize() || !check.CheckBrackets()) {
    out.messages = std::move(check.Messages());
    return Result::Fail;
  }
  const std::vector<Token>& tokens = check.Tokens();

  // The version comes first; nothing else may name it again.
  std::string_view version = tokens.empty() ? std::string_view() : tokens[0].text;
  // The directive token keeps its trailing spaces, so they are trimmed before comparing; "#version
  // 330 core  " then matches.
  while (!version.empty() && std::isspace(static_cast<unsigned char>(version.back())))
    version.remove_suffix(1);
  if (tokens.empty() || tokens[0].kind != Token::Directive ||
      (version != "#version 330" && version != "#version 330 core")) {
    check.Error(tokens.empty() ? 1 : tokens[0].line, "the text must open with '#version 330'");
  }
  // Starts at 1 because token 0 was checked above. The reserved-prefix check covers every
  // identifier, including those inside function bodies, so the text cannot clash with the
  // generated gpu_PixelOffset.
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    if (tokens[i].kind == Token::Directive && tokens[i].text.substr(0, 8) == "#version")
      check.Error(tokens[i].line, "a second '#version'");
    if (tokens[i].kind == Token::Identifier && tokens[i].text.substr(0, kReservedPrefix.size()) == kReservedPrefix)
      check.Error(tokens[i].line, "names starting with 'gpu_' are reserved");
  }

  // floatRegisters and samplers hold the next free register in each set, handed out in declaration
  // order.
  std::vector<ConstantInfo> constants;
  std::uint32_t floatRegisters = 0;
  std::uint32_t samplers = 0;
  std::uint32_t inputMask = 0;
  std::string output;
  int outputs = 0;
  bool entryFound = false;

  // Top-level declarations: up to a ';' at depth 0, or a function body.
  std::size_t i = 0;
  // Declarations of any other kind, such as const globals, structs or a vertex 'out', pass without
  // checks.
  while (i < tokens.size()) {
    if (tokens[i].kind == Token::Directive) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    int depth = 0;
    bool function = false;
    std::size_t end = i;
    // For "struct S { float a; };" the '{' follows an identifier, so the inner ';' at depth 1 does
    // not end it and the walk stops at the final ';'.
    for (; end < tokens.size(); ++end) {
      const Token& t = tokens[end];
      if (t.kind != Token::Punct) continue;
      const char c = t.text[0];
      if (c == '(' || c == '[') ++depth;
      else if (c == ')' || c == ']') --depth;
      else if (c == '{') {
        // A '{' at depth 0 right after ')' marks a function body, which then ends at its matching
        // '}' with no ';' needed.
        if (depth == 0 && end > start && tokens[end - 1].text == ")") function = true;
        ++depth;
      } else if (c == '}') {
        --depth;
        if (depth == 0 && function) break;
      } else if (c == ';' && depth == 0) {
        break;
      }
    }
    // A declaration that runs to the end of the tokens is reported and the walk stops.
    if (end >= tokens.size()) {
      check.Error(tokens[start].line, "the last declaration does not end");
      break;
    }
    std::vector<const Token*> decl;
    for (std::size_t k = start; k < end; ++k) decl.push_back(&tokens[k]);
    // Skips the terminator; a stray ';' gives an empty declaration, which is skipped.
    i = end + 1;
    if (decl.empty()) continue;
    const int line = decl[0]->line;
    const std::string_view first = decl[0]->text;

    if (function) {
      std::size_t paren = 0;
      while (paren < decl.size() && decl[paren]->text != "(") ++paren;
      // The function name is the token just before the first '('; functions other than main and
      // the entry point are not checked.
      if (paren == 0 || paren >= decl.size()) continue;
      const std::string_view fname = decl[paren - 1]->text;
      if (fname == "main") {
        check.Error(line, "'main' is added by the compiler; name the entry point instead");
      } else if (fname == entry) {
        // "void vs(void) {" passes; "vec4 vs()" fails on the return type and "void vs(int a)"
        // fails on the parameters.
        const bool returnsVoid = paren >= 2 && decl[paren - 2]->text == "void";
        const std::size_t afterParen = paren + 1;
        const bool noParams = afterParen < decl.size() &&
                              (decl[afterParen]->text == ")" ||
                               (decl[afterParen]->text == "void" && afterParen + 1 < decl.size() &&
                                decl[afterParen + 1]->text == ")"));
        if (!returnsVoid || !noParams)
          check.Error(line, "the entry point must be 'void " + std::string(entry) + "()'");
        // A second definition is reported, while entryFound stays true.
        if (entryFound) check.Error(line, "the entry point is defined twice");
        entryFound = true;
      }
      continue;
    }

    if (first == "layout") {
      check.Error(line, "layout qualifiers are set by the device");
      continue;
    }
    // "uniform highp vec4 tint;" has four tokens with k = 2. An array such as "uniform vec4 a[2];"
    // has extra tokens and fails the size test.
    if (first == "uniform") {
      std::size_t k = 1;
      if (k < decl.size() && IsPrecision(decl[k]->text)) ++k;
      ConstantType type;
      if (decl.size() != k + 2 || !ParseType(decl[k]->text, type) ||
          decl[k + 1]->kind != Token::Identifier) {
        check.Error(line, "a uniform is declared as 'uniform <type> <name>;' with float, vec2, "
                          "vec3, vec4, mat4 or sampler2D");
        continue;
      }
      ConstantInfo info;
      info.name = std::string(decl[k + 1]->text);
      info.type = type;
      // A duplicate name is reported but still gets registers and is still added.
      for (const ConstantInfo& other : constants) {
        if (other.name == info.name) check.Error(line, "'" + info.name + "' is declared twice");
      }
      if (type == ConstantType::Sampler2D) {
        if (samplers >= profile->samplers) {
          check.Error(line, "too many samplers for profile " + std::string(profile->name));
          continue;
        }
        info.registerIndex = samplers++;
        info.registerCount = 1;
      } else {
        // For "uniform mat4 world; uniform vec4 tint;", world takes registers 0 to 3 and tint
        // takes 4. The limit is checked first, so a rejected uniform takes no registers.
        info.registerCount = type == ConstantType::Mat4 ? 4 : 1;
        if (floatRegisters + info.registerCount > profile->floatRegisters) {
          check.Error(line, "too many constants for profile " + std::string(profile->name));
          continue;
        }
        info.registerIndex = floatRegisters;
        floatRegisters += info.registerCount;
      }
      constants.push_back(std::move(info));
      continue;
    }
    // For "in vec2 TEXCOORD1;" the slot is 5, setting bit 0x20; a repeated input sets the same bit
    // again. In pixel texts 'in' declarations are not checked.
    if (first == "in" && stage == ShaderStage::Vertex) {
      ConstantType type;
      std::size_t k = 1;
      if (k < decl.size() && IsPrecision(decl[k]->text)) ++k;
      if (decl.size() != k + 2 || !ParseType(decl[k]->text, type) ||
          type == ConstantType::Mat4 || type == ConstantType::Sampler2D) {
        check.Error(line, "a vertex input is declared as 'in <float|vecN> <what it carries>;'");
        continue;
      }
      const std::string_view input = decl[k + 1]->text;
      std::size_t slot = 0;
      while (slot < std::size(kInputNames) && input != kInputNames[slot]) ++slot;
      if (slot == std::size(kInputNames)) {
        check.Error(line, "vertex input '" + std::string(input) +
                              "' is none of POSITION, NORMAL, COLOR0, COLOR1, TEXCOORD0-7");
        continue;
      }
      inputMask |= 1u << slot;
      continue;
    }
    if (first == "out" && stage == ShaderStage::Pixel) {
      std::size_t k = 1;
      if (k < decl.size() && IsPrecision(decl[k]->text)) ++k;
      if (decl.size() != k + 2 || decl[k]->text != "vec4") {
        check.Error(line, "the colour output is declared as 'out vec4 <name>;'");
        continue;
      }
      output = std::string(decl[k + 1]->text);
      // Every further output is reported, and the last name read is the one kept.
      if (++outputs > 1) check.Error(line, "a pixel text has one colour output");
      continue;
    }
  }

  // These checks run even when earlier errors exist, so all messages come back together.
  if (!entryFound) check.Error(1, "entry point '" + std::string(entry) + "' not found");
  if (stage == ShaderStage::Pixel && outputs == 0)
    check.Error(1, "the pixel text declares no colour output");
  if (check.Failed()) {
    out.messages = std::move(check.Messages());
    return Result::Fail;
  }

  auto code = std::make_unique<ShaderCode>();
  code->stage = stage;
  code->name = name;
  // The extra capacity leaves room for the generated main appended below.
  code->glsl.reserve(text.size() + 320);
  code->glsl.append(text);
  if (stage == ShaderStage::Vertex) {
    // Pixel centres on integers, depth 0..1, and row 0 of every target at its top.
    code->glsl += "\nuniform vec2 gpu_PixelOffset;\nvoid main() {\n  ";
    code->glsl.append(entry);
    // z becomes 2z minus w, so z = 0 maps to -w and z = w maps to w. y is negated and then shifted
    // by the offset times w.
    code->glsl +=
        "();\n"
        "  vec4 p = gl_Position;\n"
        "  gl_Position = vec4(p.x + gpu_PixelOffset.x * p.w, gpu_PixelOffset.y * p.w - p.y,\n"
        "                     2.0 * p.z - p.w, p.w);\n"
        "}\n";
  } else {
    // The pixel main only calls the entry point; no offsets are applied.
    code->glsl += "\nvoid main() { ";
    code->glsl.append(entry);
    code->glsl += "(); }\n";
  }
  // constants is copied into the code before being moved into the table; the other order would
  // leave the code's list empty.
  code->constants = constants;
  code->inputMask = inputMask;
  code->output = output;
  out.constants = std::make_unique<ConstantTable>(stage, std::move(constants));
  out.code = std::move(code);
  return Result::Ok;
}

ConstantTable::ConstantTable(ShaderStage stage, std::vector<ConstantInfo> constants)
    : mStage(stage), mConstants(std::move(constants)) {}

// Linear search with the first match winning; the id is index plus 1 so that 0 stays the null
// handle.
ConstantHandle ConstantTable::GetConstantByName(std::string_view name) const {
  for (std::size_t i = 0; i < mConstants.size(); ++i) {
    if (mConstants[i].name == name) return ConstantHandle{static_cast<std::uint32_t>(i + 1)};
  }
  return ConstantHandle{};
}

// Index 0 gives id 1; an index past the end gives the null handle.
ConstantHandle ConstantTable::GetConstant(std::uint32_t index) const {
  return index < mConstants.size() ? ConstantHandle{index + 1} : ConstantHandle{};
}

const ConstantInfo* ConstantTable::Find(ConstantHandle handle) const {
  // Rejects the null id and any id above the count, so a handle from a larger table cannot read
  // past the end.
  if (handle.id == 0 || handle.id > mConstants.size()) return nullptr;
  return &mConstants[handle.id - 1];
}

Result ConstantTable::GetConstantDesc(ConstantHandle handle, ConstantDesc& out) const {
  const ConstantInfo* info = Find(handle);
  if (!info) return Result::InvalidCall;
  out.name = info->name;
  out.registerIndex = info->registerIndex;
  out.registerCount = info->registerCount;
  // Samplers report the sampler register set; every other type uses four-float registers, with a
  // mat4 reported as four rows and four columns.
  out.registerSet = info->type == ConstantType::Sampler2D ? RegisterSet::Sampler : RegisterSet::Float4;
  switch (info->type) {
    case ConstantType::Float: out.constantClass = ConstantClass::Scalar; out.rows = 1; out.columns = 1; break;
    case ConstantType::Vec2: out.constantClass = ConstantClass::Vector; out.rows = 1; out.columns = 2; break;
    case ConstantType::Vec3: out.constantClass = ConstantClass::Vector; out.rows = 1; out.columns = 3; break;
    case ConstantType::Vec4: out.constantClass = ConstantClass::Vector; out.rows = 1; out.columns = 4; break;
    case ConstantType::Mat4: out.constantClass = ConstantClass::MatrixColumns; out.rows = 4; out.columns = 4; break;
    case ConstantType::Sampler2D: out.constantClass = ConstantClass::Object; out.rows = 1; out.columns = 1; break;
  }
  return Result::Ok;
}

Result ConstantTable::Write(Device& device, const ConstantInfo& info, const float* registers,
                            std::uint32_t count) const {
  if (info.type == ConstantType::Sampler2D) return Result::InvalidCall;
  // count is clamped to the constant's own registers, so SetVector on a mat4 writes only its first
  // register, and SetMatrix on a vec4 writes one register.
  count = std::min(count, info.registerCount);
  return mStage == ShaderStage::Vertex
             ? device.SetVertexShaderConstantF(info.registerIndex, registers, count)
             : device.SetPixelShaderConstantF(info.registerIndex, registers, count);
}

Result ConstantTable::SetMatrix(Device& device, ConstantHandle handle, const float* m) const {
  const ConstantInfo* info = Find(handle);
  // A null handle succeeds without writing; a non-null handle this table does not hold is
  // InvalidCall.
  if (!info) return handle ? Result::InvalidCall : Result::Ok;
  if (!m) return Result::InvalidCall;
  // Register i holds column i, so that row_vector * M is one dot product per register.
  float columns[16];
  // Transposes the matrix: translation m[12], m[13] and m[14] land in columns[3], [7] and [11],
  // the w element of registers 0 to 2, so (x, y, z, 1) dotted with register c adds translation c.
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) columns[column * 4 + row] = m[row * 4 + column];
  }
  return Write(device, *info, columns, 4);
}

Result ConstantTable::SetVector(Device& device, ConstantHandle handle, const float* xyzw) const {
  const ConstantInfo* info = Find(handle);
  if (!info) return handle ? Result::InvalidCall : Result::Ok;
  if (!xyzw) return Result::InvalidCall;
  return Write(device, *info, xyzw, 1);
}

Result ConstantTable::SetFloat(Device& device, ConstantHandle handle, float value) const {
  const ConstantInfo* info = Find(handle);
  if (!info) return handle ? Result::InvalidCall : Result::Ok;
  // A register holds four floats, so the value goes in x and the rest is zero; SetFloat on a vec4
  // sets it to (value, 0, 0, 0).
  const float reg[4] = {value, 0.0f, 0.0f, 0.0f};
  return Write(device, *info, reg, 1);
}

}  // namespace gpu
