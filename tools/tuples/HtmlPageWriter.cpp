#include "HtmlPageWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ProgramEnd.h"
#include "SafeFile.h"

namespace {

constexpr char kNameDelimiters[] = "\t !\"#%&'()*+,-./:;<=>?@[\\]`{|}~";
constexpr size_t kPageBufferSize = 1 << 16;

// A page name must fit in a name of the file system, with room after its
// prefix for "-" and a clash number, "_", a page number and ".html".
constexpr size_t kMaxName = 255;
constexpr size_t kMaxPrefix = kMaxName - (1 + 10) - (1 + 19 + 5);

// A prefix too long for a page name: a hash of the whole source name, which
// keeps it apart from others, and as much of its end as fits, which names the file.
std::string ShortPrefix(std::string_view sourceName, const std::string& prefix) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : sourceName) h = (h ^ c) * 0x100000001B3ull;
  char hash[20];
  std::snprintf(hash, sizeof hash, "%016llx_", static_cast<unsigned long long>(h));
  size_t keep = kMaxPrefix - std::strlen(hash);
  size_t from = prefix.size() - keep;
  // Not from the middle of a character.
  while (from < prefix.size() && (static_cast<unsigned char>(prefix[from]) & 0xC0) == 0x80) ++from;
  return hash + prefix.substr(from);
}

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// The section text after a '{': up to the first '}' without a backslash
// before it; "\}" stands for '}'. pos is left after the closing brace.
std::string TemplateSection(const std::string& text, size_t& pos) {
  std::string section;
  while (pos < text.size()) {
    char c = text[pos++];
    if (c == '}') {
      if (!section.empty() && section.back() == '\\') {
        section.back() = '}';
        continue;
      }
      return section;
    }
    section += c;
  }
  return section;
}

// Whether the line at pos opens a section with the keyword; pos is then left
// after its '{'.
bool OpensSection(const std::string& text, size_t& pos, std::string_view keyword,
                  const char* between) {
  if (text.compare(pos, keyword.size(), keyword) != 0) return false;
  size_t p = text.find_first_not_of(between, pos + keyword.size());
  if (p == std::string::npos || text[p] != '{') return false;
  pos = p + 1;
  return true;
}

}  // namespace

HtmlPageWriter::HtmlPageWriter() = default;

HtmlPageWriter::~HtmlPageWriter() {
  CloseSource();
  // An unfinished page goes with its temporary file; the page of an earlier run stays.
  pageFile_.reset();
  std::free(readBuffer_);
}

bool HtmlPageWriter::ReadTemplateFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    std::fprintf(stderr, "Template file (%s) not found\n", path.c_str());
    return false;
  }
  FILE* file = OpenForReading(path.c_str());
  if (file == nullptr) {
    // What stands there is no regular file: it opens, but gives no template to read.
    std::fprintf(stderr, errno == EINVAL ? "Error reading template file %s\n"
                                         : "Error opening template file %s\n",
                 path.c_str());
    return false;
  }
  std::string text;
  char block[1 << 14];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    std::fprintf(stderr, "Error reading template file %s\n", path.c_str());
    return false;
  }
  size_t pos = text.find_first_not_of(" \t\r\n");
  while (pos != std::string::npos && pos < text.size()) {
    if (OpensSection(text, pos, "header", " \t=")) {
      header_ = TemplateSection(text, pos);
    } else if (OpensSection(text, pos, "footer", " \t\r\n=")) {
      footer_ = TemplateSection(text, pos);
    } else {
      pos = text.find('\n', pos);
      if (pos != std::string::npos) ++pos;
    }
  }
  return true;
}

std::string HtmlPageWriter::PageName(std::string_view prefix, int64_t number) {
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, "_%04lld.html",
                static_cast<long long>(number == 0 ? 1 : number));
  std::string name(prefix);
  name += suffix;
  return name;
}

std::string HtmlPageWriter::PagePrefix(std::string_view sourceName) {
  std::string prefix(sourceName);
  for (char& c : prefix) {
    if (c == '/' || c == '\\' || c == ':') c = '_';
  }
  return prefix;
}

std::string HtmlPageWriter::PageUrl(std::string_view page) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string url;
  for (unsigned char c : page) {
    if (IsUnreserved(c)) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 0xF];
    }
  }
  return url;
}

std::vector<std::string_view> HtmlPageWriter::NameParts(std::string_view name) {
  std::vector<std::string_view> parts;
  name = name.substr(0, name.find('^'));
  size_t start = 0;
  while (start < name.size()) {
    start = name.find_first_not_of(kNameDelimiters, start);
    if (start == std::string_view::npos) break;
    size_t end = name.find_first_of(kNameDelimiters, start);
    if (end == std::string_view::npos) end = name.size();
    parts.push_back(name.substr(start, end - start));
    start = end;
  }
  return parts;
}

bool HtmlPageWriter::FindName(const MarkedLine& line, std::string_view name, size_t* pos,
                              size_t* len) {
  for (std::string_view part : NameParts(name)) {
    size_t found = line.FindText(part);
    if (found != std::string::npos) {
      *pos = found;
      *len = part.size();
      return true;
    }
  }
  return false;
}

void HtmlPageWriter::InsertLink(MarkedLine& line, std::string_view name, std::string_view page,
                                int32_t anchor) {
  size_t pos, len;
  if (line.Empty() || !FindName(line, name, &pos, &len)) return;
  std::string open = "<a href=\"" + PageUrl(page);
  if (anchor >= 2) open += "#" + std::to_string(anchor);
  open += "\">";
  line.SetClass(pos, len, MarkedLine::kLinked);
  // The end tag goes before markup that already follows the name, the start
  // tag after markup that already precedes it.
  line.AddMarkup(pos + len, "</a>", MarkedLine::kFirst);
  line.AddMarkup(pos, open, MarkedLine::kLast);
}

void HtmlPageWriter::InsertAnchorName(MarkedLine& line, int64_t number) {
  if (number < 2) return;
  line.AddMarkup(0, "<a name=" + std::to_string(number) + "></a>", MarkedLine::kFirst);
}

void HtmlPageWriter::AssignPrefixes(const LocationTupleSet& set) {
  std::unordered_map<std::string, std::string> owners;  // prefix → source name
  for (const HtmlYsfTuple& t : set) {
    if (t.kind == HtmlYsfTuple::kOther || prefixes_.count(t.fourth.Id()) != 0) continue;
    std::string sourceName;
    for (char c : t.fourth.Text()) {
      if (c != '\\' || sourceName.empty() || sourceName.back() != '\\') sourceName += c;
    }
    std::string base = PagePrefix(sourceName);
    if (base.size() > kMaxPrefix) {
      base = ShortPrefix(sourceName, base);
      std::fprintf(stderr, "Page names of %s are too long: using %s_NNNN.html\n", sourceName.c_str(),
                   base.c_str());
    }
    std::string prefix = base;
    for (int k = 2; owners.count(prefix) != 0; ++k) prefix = base + "-" + std::to_string(k);
    if (prefix != base) {
      std::fprintf(stderr, "Page names of %s clash with those of %s: using %s_NNNN.html\n",
                   sourceName.c_str(), owners[base].c_str(), prefix.c_str());
    }
    owners.emplace(prefix, sourceName);
    prefixes_.emplace(t.fourth.Id(), prefix);
  }
}

std::string HtmlPageWriter::PageOf(PoolString fourth, int64_t number) const {
  return PageName(prefixes_.at(fourth.Id()), number);
}

void HtmlPageWriter::CloseSource() {
  if (source_ != nullptr) std::fclose(source_);
  source_ = nullptr;
}

HtmlPageWriter::Read HtmlPageWriter::OpenSource(PoolString fourth) {
  CloseSource();
  haveSource_ = true;
  sourceKey_ = fourth;
  sourceName_.clear();
  for (char c : fourth.Text()) {
    if (c != '\\' || sourceName_.empty() || sourceName_.back() != '\\') sourceName_ += c;
  }
  sourceEnded_ = false;
  // The data names the sources: a pipe, a terminal or a device is refused as a missing file is.
  source_ = OpenForReading(sourceName_.c_str());
  if (source_ == nullptr) std::fprintf(stderr, "Open error on %s\n", sourceName_.c_str());
  currentLine_ = 1;
  return ReadSourceLine();
}

HtmlPageWriter::Read HtmlPageWriter::ReadSourceLine() {
  if (source_ == nullptr) {
    line_.Assign("\n", MarkedLine::kText);
    return Read::kLine;
  }
  errno = 0;
  ssize_t got = ::getline(&readBuffer_, &readSize_, source_);
  if (got < 0 && errno == ENOMEM) ExitOutOfMemory("a line of a source file");
  if (got > 0) {
    line_.Assign(std::string_view(readBuffer_, static_cast<size_t>(got)), MarkedLine::kText);
    return Read::kLine;
  }
  if (std::ferror(source_)) {
    std::fprintf(stderr, "Read error on %s\n", sourceName_.c_str());
    return Read::kFailed;
  }
  line_.Clear();
  sourceEnded_ = true;
  return Read::kEnd;
}

bool HtmlPageWriter::CopyLines(int64_t target) {
  if (!haveSource_) return true;
  if (target == kToEnd ? line_.Empty() : currentLine_ >= target) return true;
  if (target == kToEnd && (source_ == nullptr || sourceEnded_)) {
    // A missing source has no end, and past the end of a source only markup
    // can wait: the page ends with the waiting line.
    ++currentLine_;
    bool ok = WriteLine(line_);
    line_.Clear();
    return ok;
  }
  if (sourceEnded_) {
    // Past the end no empty lines are made up.
    std::fprintf(stderr, "Unexpected end of file on %s\n", sourceName_.c_str());
    return true;
  }
  for (;;) {
    ++currentLine_;
    if (!WriteLine(line_)) return false;
    Read r = ReadSourceLine();
    if (r == Read::kFailed) return false;
    if (r == Read::kEnd) {
      if (target != kToEnd) {
        std::fprintf(stderr, "Unexpected end of file on %s\n", sourceName_.c_str());
      }
      return true;
    }
    if (maxPageLines_ != 0 && pageLines_ % maxPageLines_ == 0 && !NewPage(true, true, false)) {
      return false;
    }
    if (currentLine_ >= target) return true;
  }
}

bool HtmlPageWriter::NewPage(bool up, bool down, bool newSource) {
  // No empty pages, but a new source never writes into the page of another.
  if (page_ != nullptr && pageLines_ <= 1 && !newSource) return true;
  std::string name = PageOf(sourceKey_, currentLine_);
  if (page_ != nullptr) {
    if (!WriteFooter(down ? name : std::string()) || !ClosePage()) return false;
  }
  previousPageName_ = pageName_;
  pageName_ = name;
  // Written beside its name and put in place when whole, so a failed run leaves the
  // page of an earlier one as it was and no partial page.
  // A page that stands and may not be written fails here, as its creation would have.
  int standing = ::open(pageName_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  bool refused = standing < 0 && errno != ENOENT;
  if (standing >= 0) ::close(standing);
  if (!refused) {
    pageFile_ = std::make_unique<SafeFile>(pageName_.c_str());
    page_ = pageFile_->Get();
  }
  if (page_ == nullptr) {
    pageFile_.reset();
    std::fprintf(stderr, "Open error on %s\n", pageName_.c_str());
    return false;
  }
  std::setvbuf(page_, nullptr, _IOFBF, kPageBufferSize);
  pageLines_ = 0;
  return WriteHeader(up ? previousPageName_ : std::string());
}

bool HtmlPageWriter::FinishSource() {
  if (!CopyLines(kToEnd)) return false;
  CloseSource();
  // The page is whole: it is put in place before anything of the next source is read.
  if (page_ == nullptr) return true;
  return WriteFooter(std::string()) && ClosePage();
}

bool HtmlPageWriter::ClosePage() {
  bool ok = pageFile_->Commit();
  pageFile_.reset();
  page_ = nullptr;
  if (!ok) std::fprintf(stderr, "Write error on %s\n", pageName_.c_str());
  return ok;
}

bool HtmlPageWriter::WriteLine(const MarkedLine& line) {
  converted_.clear();
  line.Convert(converted_, tabWidth_, preformatted_);
  if (std::fwrite(converted_.data(), 1, converted_.size(), page_) != converted_.size()) {
    std::fprintf(stderr, "Write error on %s\n", pageName_.c_str());
    return false;
  }
  ++pageLines_;
  return true;
}

bool HtmlPageWriter::WriteHeader(const std::string& previous) {
  std::string text = header_;
  if (preformatted_) text += "<pre>";
  if (!previous.empty()) text += "<a href=\"" + PageUrl(previous) + "\">Up</a>\n\n";
  scratch_.AssignTemplate(text);
  return WriteLine(scratch_);
}

bool HtmlPageWriter::WriteFooter(const std::string& next) {
  std::string text;
  if (!next.empty()) text += "\n<a href=\"" + PageUrl(next) + "\">Down</a>";
  if (preformatted_) text += "</pre>";
  text += footer_;
  scratch_.AssignTemplate(text);
  return WriteLine(scratch_);
}

size_t HtmlPageWriter::ExpectLinks(const LocationTupleSet& set, size_t first,
                                   const std::unordered_map<uint32_t, size_t>& bookmarkIndex) {
  // Below this many a line's names are searched for one by one.
  constexpr size_t kManyWords = 8;
  const HtmlYsfTuple& t = set[first];
  std::vector<std::string_view> words;
  size_t end = first;
  for (; end < set.size() && set[end].fourth == t.fourth && set[end].line == t.line; ++end) {
    const HtmlYsfTuple& u = set[end];
    if (u.kind != HtmlYsfTuple::kAnchor || bookmarkIndex.count(u.destination.Id()) == 0) continue;
    for (std::string_view part : NameParts(u.destination.Text())) words.push_back(part);
  }
  if (words.size() >= kManyWords) line_.ExpectWords(words);
  return end;
}

bool HtmlPageWriter::GeneratePages(const LocationTupleSet& set, bool split, bool preformatted) {
  preformatted_ = preformatted;
  AssignPrefixes(set);

  // The first bookmark of each node in location order; its page is foreseen
  // when a link to it comes first.
  std::vector<HtmlYsfTuple> bookmarks;
  std::unordered_map<uint32_t, size_t> bookmarkIndex;
  for (const HtmlYsfTuple& t : set) {
    if (t.kind != HtmlYsfTuple::kBookmark) continue;
    if (bookmarkIndex.emplace(NodeIdOrder::Key(t).Id(), bookmarks.size()).second) {
      bookmarks.push_back(t);
    }
  }

  int64_t lastAnchored = -1;
  const size_t n = set.size();
  size_t expectedUpTo = 0;  // tuples before it have had their names' words expected
  for (size_t i = 0; i < n; ++i) {
    const HtmlYsfTuple& t = set[i];
    if (t.kind == HtmlYsfTuple::kOther) continue;
    if (!haveSource_) {
      if (OpenSource(t.fourth) == Read::kFailed || !NewPage(true, false, true)) return false;
      lastAnchored = -1;
    } else if (t.fourth != sourceKey_) {
      if (!FinishSource()) return false;
      lastAnchored = -1;
      if (OpenSource(t.fourth) == Read::kFailed || !NewPage(false, false, true)) return false;
    }
    if (!CopyLines(t.line)) return false;
    if (i >= expectedUpTo) expectedUpTo = ExpectLinks(set, i, bookmarkIndex);
    if (t.kind == HtmlYsfTuple::kBookmark) {
      if (split) {
        if (!NewPage(true, true, false)) return false;
      } else if (t.line != lastAnchored) {
        InsertAnchorName(line_, t.line);
        lastAnchored = t.line;
      }
    } else {
      auto found = bookmarkIndex.find(t.destination.Id());
      if (found != bookmarkIndex.end()) {
        HtmlYsfTuple& b = bookmarks[found->second];
        if (!b.page.NonEmpty()) {
          b.anchor = split ? 1 : b.line;
          b.page = PoolString(PageOf(b.fourth, split ? b.line : 1));
        }
        InsertLink(line_, t.destination.Text(), b.page.Text(), b.anchor);
      }
    }
    if (!t.page.NonEmpty()) {
      t.page = PoolString(pageName_);
      t.anchor = split ? 1 : t.line;
    }
  }
  return FinishSource();
}
