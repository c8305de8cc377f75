#include "text/markup_tokens.h"

#include "common/cp932.h"

namespace mira {

std::string JoinMarkupLines(const std::vector<std::string>& Lines) {
  std::string out;
  for (size_t i = 0; i < Lines.size(); ++i) {
    if (i > 0) out += '\r';
    out += Lines[i];
  }
  return out;
}

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool IsNameEnd(char c) { return c == ' ' || c == '>' || c == '\r' || c == '\n' || c == '\t' || c == '='; }

// Whether s holds "<" + name at i (any letter case), followed by the end of the name.
bool TagAt(std::string_view s, size_t i, std::string_view name) {
  if (i + 1 + name.size() > s.size() || s[i] != '<') return false;
  for (size_t k = 0; k < name.size(); ++k)
    if (Upper(s[i + 1 + k]) != name[k]) return false;
  size_t end = i + 1 + name.size();
  return end == s.size() || IsNameEnd(s[end]);
}

// The tag name of a tag token, upper-cased ("<font size=2>" -> "FONT").
std::string TagName(std::string_view token) {
  std::string name;
  for (size_t i = 1; i < token.size() && !IsNameEnd(token[i]); ++i) name += Upper(token[i]);
  return name;
}

class Tokeniser {
 public:
  explicit Tokeniser(std::string_view s) : s_(s) {}

  std::vector<TMarkupToken> Run() {
    while (i_ < s_.size()) Step();
    if (depth_ > 0) {  // an unclosed tag stays visible as text
      depth_ = 0;
      out_.push_back({TMarkupToken::Text, std::move(cur_)});
      cur_.clear();
    }
    EndText();
    return std::move(out_);
  }

 private:
  void EndText() {
    if (!cur_.empty() && depth_ == 0) out_.push_back({TMarkupToken::Text, std::move(cur_)});
    if (depth_ == 0) cur_.clear();
  }

  bool PrevIsSpace() const { return !cur_.empty() && cur_.back() == ' '; }

  void Step() {
    const char c = s_[i_];
    if (IsLeadByte(c) && i_ + 1 < s_.size()) {
      cur_.append(s_.substr(i_, 2));
      i_ += 2;
      return;
    }
    // Quote mode exists only inside tags, where it keeps ">" in attribute values from ending the
    // tag; in message text a lone double quote is an ordinary character.
    if (quote_ && c != '\r' && c != '\n' && c != '\t') {
      if (c == '"') quote_ = false;
      cur_ += c;
      ++i_;
      // An escaped quote stays inside the value (tag values unescape \" later).
      if (c == '\\' && i_ < s_.size() && s_[i_] == '"') cur_ += s_[i_++];
      return;
    }
    switch (c) {
      case '"':
        if (depth_ > 0) quote_ = true;
        cur_ += c;
        break;
      case '\\':
        if (i_ + 1 < s_.size() && std::string_view("%<>\\{}").find(s_[i_ + 1]) != std::string_view::npos) {
          cur_ += s_[++i_];
        } else {
          cur_ += c;
        }
        break;
      case '<':
        OpenAngle();
        return;
      case '>':
        cur_ += c;
        if (depth_ > 0 && --depth_ == 0) CloseTag();
        break;
      case '\r':
        Return();
        break;
      case '\n':
        break;
      case '\t':
        if (pre_ && depth_ == 0) {
          cur_.append(8, ' ');
        } else if (depth_ > 0 && !PrevIsSpace()) {
          cur_ += ' ';  // separates attributes
        }
        break;
      case 0x14:
      case ' ':
        if (pre_ && depth_ == 0) {
          cur_ += ' ';
        } else if (!PrevIsSpace()) {
          cur_ += ' ';
        }
        break;
      default:
        cur_ += c;
    }
    ++i_;
  }

  void Return() {
    if (depth_ > 0) {
      if (!PrevIsSpace()) cur_ += ' ';
    } else if (pre_) {
      EndText();
      out_.push_back({TMarkupToken::Tag, "<BR>"});
    } else if (!cur_.empty() && !PrevIsSpace()) {
      cur_ += ' ';
    }
  }

  void OpenAngle() {
    if (depth_ > 0) {
      ++depth_;
      cur_ += '<';
      ++i_;
      return;
    }
    if (s_.substr(i_, 4) == "<!--") return CopyBlock("<!--", "-->");
    if (TagAt(s_, i_, "SCRIPT")) return CopyTagBlock("SCRIPT");
    if (TagAt(s_, i_, "STYLE")) return CopyTagBlock("STYLE");
    EndText();
    depth_ = 1;
    cur_ = "<";
    ++i_;
  }

  // Comments nest; the block runs to its matching end, or to the end of the text.
  void CopyBlock(std::string_view open, std::string_view close) {
    size_t j = i_ + open.size();
    int nest = 1;
    while (j < s_.size() && nest > 0) {
      if (s_.substr(j, open.size()) == open) {
        ++nest;
        j += open.size();
      } else if (s_.substr(j, close.size()) == close) {
        --nest;
        j += close.size();
      } else {
        ++j;
      }
    }
    PushIgnored(j);
  }

  // SCRIPT and STYLE blocks nest and end after the ">" of their matching closing tag.
  void CopyTagBlock(std::string_view name) {
    const std::string closing = "/" + std::string(name);
    size_t j = i_ + 1;
    int nest = 1;
    while (j < s_.size() && nest > 0) {
      if (TagAt(s_, j, name)) {
        ++nest;
      } else if (TagAt(s_, j, closing) && --nest == 0) {
        size_t gt = s_.find('>', j);
        j = gt == std::string_view::npos ? s_.size() : gt + 1;
        break;
      }
      ++j;
    }
    PushIgnored(j);
  }

  void PushIgnored(size_t end) {
    EndText();
    TMarkupToken t{TMarkupToken::Ignored, {}};
    for (size_t k = i_; k < end && k < s_.size(); ++k) {
      t.Body += s_[k];
      if (s_[k] == '\r') t.Body += '\n';
    }
    out_.push_back(std::move(t));
    i_ = end;
  }

  void CloseTag() {
    const std::string name = TagName(cur_);
    if (name == "/PRE" || name == "/TEXTAREA") {
      // The line break of the line just before the closing tag is not shown.
      if (!out_.empty() && out_.back().Kind == TMarkupToken::Tag && out_.back().Body == "<BR>") out_.pop_back();
      pre_ = false;
    }
    out_.push_back({TMarkupToken::Tag, std::move(cur_)});
    cur_.clear();
    if (name == "PRE" || name == "TEXTAREA") {
      pre_ = true;
      if (i_ + 1 < s_.size() && s_[i_ + 1] == '\r') ++i_;
    }
  }

  std::string_view s_;
  size_t i_ = 0;
  std::vector<TMarkupToken> out_;
  std::string cur_;
  int depth_ = 0;
  bool quote_ = false;
  bool pre_ = false;
};

}  // namespace

std::vector<TMarkupToken> TokeniseMarkup(std::string_view Text) { return Tokeniser(Text).Run(); }

}  // namespace mira
