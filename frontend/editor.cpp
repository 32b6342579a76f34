#include "editor.hpp"

#include "RegularFile.hpp"
#include "frontend.hpp"
#include "gamefiles.hpp"
#include "input.hpp"
#include "vkeyboard.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const std::size_t kMaxLines = 50000;      // screen lines in memory
const std::size_t kMaxLineChars = 2048;   // characters of one line of the file
const std::size_t kMaxHelpLines = 4096;
// Pad timing (microseconds): a held set acts again after the first delay, then at the
// second; an idle screen is redrawn at the third so the cursor can blink at the fourth.
const uint32_t kFirstRepeat = 300000;
const uint32_t kNextRepeat = 10000;
const uint32_t kRefresh = 150000;
const uint32_t kBlink = 500000;
const uint32_t kHelpRepeat = 150000;
const uint32_t kPollPause = 5000;

struct Line
{
  std::string text;
  bool continued = false;   // soft-wrapped: the next line carries on this line of the file
  char gap = 0;             // the blank or tab dropped at the wrap; 0 when cut inside a word
};

struct Pos
{
  int line;
  int col;
};

bool operator<(Pos a, Pos b) { return a.line < b.line || (a.line == b.line && a.col < b.col); }
bool operator==(Pos a, Pos b) { return a.line == b.line && a.col == b.col; }

struct EditorText
{
  std::vector<Line> lines{ Line() };
  int wrap = 1;                     // columns the lines are wrapped at
  Pos cursor{ 0, 0 };
  int top = 0;                      // first visible line
  int left = 0;                     // first visible column
  int want_col = 0;                 // column kept for vertical moves
  bool selecting = false;
  Pos sel_start{ 0, 0 };
  Pos sel_end{ 0, 0 };
  std::vector<std::string> clipboard;
  bool modified = false;
  bool has_path = false;
  std::string path;
  // The lines hold one byte per character (Latin-1, as the font draws them); the file is
  // UTF-8, converted at load and save. A file with characters beyond Latin-1 is kept
  // byte for byte instead, so that saving it loses nothing.
  bool raw_bytes = false;
};

std::unique_ptr<EditorText> gText;

std::vector<std::string> gHelp;
bool gHelpRead = false;
int gHelpTop = 0;

EditorText& text()
{
  if(!gText)
    gText.reset(new EditorText());
  return *gText;
}

int columns() { return std::max(1, 800 / std::max(1, cell_width)); }
int rows() { return std::max(1, 480 / std::max(1, cell_height)); }

uint32_t since(uint32_t then) { return frontend_ticks() - then; }

// One line of a text file without its end (LF, CR LF or a lone CR); characters past
// max_chars are skipped and reported through cut. false at the end of the file.
bool read_text_line(FILE* fp, std::string& line, std::size_t max_chars, bool& cut)
{
  line.clear();
  int c = std::getc(fp);
  if(c == EOF)
    return false;
  for(; c != EOF; c = std::getc(fp))
  {
    if(c == '\n')
      break;
    if(c == '\r')
    {
      int next = std::getc(fp);
      if(next != '\n' && next != EOF)
        std::ungetc(next, fp);
      break;
    }
    if(line.size() < max_chars)
      line += char(c);
    else
      cut = true;
  }
  return true;
}

// A UTF-8 text as Latin-1 bytes. False when it is not UTF-8 (then it is taken as Latin-1
// already) or has a character beyond Latin-1 (beyond is then set).
bool utf8_to_latin1(const std::string& in, std::string& out, bool& beyond)
{
  out.clear();
  for(std::size_t i = 0; i < in.size(); ++i)
  {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    if(c < 0x80)
    {
      out += char(c);
      continue;
    }
    int more = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
    if(more < 0 || i + std::size_t(more) >= in.size())
      return false;
    unsigned code = c & (0x3F >> more);
    for(int k = 1; k <= more; ++k)
    {
      const unsigned char n = static_cast<unsigned char>(in[i + std::size_t(k)]);
      if((n & 0xC0) != 0x80)
        return false;
      code = (code << 6) | (n & 0x3F);
    }
    i += std::size_t(more);
    if(code > 0xFF)
      beyond = true;
    else
      out += char(code);
  }
  return true;
}

std::string latin1_to_utf8(const std::string& in)
{
  std::string out;
  for(char ch : in)
  {
    const unsigned char c = static_cast<unsigned char>(ch);
    if(c < 0x80)
      out += ch;
    else
    {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool wrap_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Cuts one line of the file into screen lines of at most width characters: at the last
// blank at or before the width (kept as the line's gap), or at the width.
void wrap_paragraph(const std::string& text, std::size_t width, std::vector<Line>& out)
{
  std::size_t start = 0;
  while(text.size() - start > width)
  {
    std::size_t cut = 0;
    for(std::size_t i = start + width; i > start; --i)
      if(wrap_blank(text[i]))
      {
        cut = i;
        break;
      }
    Line piece;
    piece.continued = true;
    if(cut)
    {
      piece.text = text.substr(start, cut - start);
      piece.gap = text[cut];
      start = cut + 1;
    }
    else
    {
      piece.text = text.substr(start, width);
      start += width;
    }
    out.push_back(piece);
  }
  Line last;
  last.text = text.substr(start);
  out.push_back(last);
}

// ---- paragraphs: the lines of the file, each one or more screen lines ----

int para_first(const EditorText& t, int line)
{
  while(line > 0 && t.lines[line - 1].continued)
    --line;
  return line;
}

int para_last(const EditorText& t, int line)
{
  while(t.lines[line].continued && line + 1 < int(t.lines.size()))
    ++line;
  return line;
}

std::string para_text(const EditorText& t, int first, int last)
{
  std::string s;
  for(int l = first; l <= last; ++l)
  {
    s += t.lines[l].text;
    if(l < last && t.lines[l].gap)
      s += t.lines[l].gap;
  }
  return s;
}

std::size_t offset_of(const EditorText& t, int first, Pos p)
{
  std::size_t o = 0;
  for(int l = first; l < p.line; ++l)
    o += t.lines[l].text.size() + (t.lines[l].gap ? 1 : 0);
  return o + std::size_t(p.col);
}

// The screen position of an offset into the paragraph starting at first. An offset at a
// cut inside a word goes to the start of the next line, one at a dropped blank to the
// end of the line before it.
Pos position_in(const EditorText& t, int first, std::size_t o)
{
  for(int l = first;; ++l)
  {
    const Line& line = t.lines[l];
    const std::size_t len = line.text.size();
    const bool last = !line.continued || l + 1 >= int(t.lines.size());
    if(last || (line.gap ? o <= len : o < len))
      return Pos{ l, int(std::min(o, len)) };
    o -= len + (line.gap ? 1 : 0);
  }
}

struct Para
{
  int first;
  int last;
  std::string text;
  std::size_t at;   // the cursor's offset
};

Para current_para(const EditorText& t)
{
  Para p;
  p.first = para_first(t, t.cursor.line);
  p.last = para_last(t, t.cursor.line);
  p.text = para_text(t, p.first, p.last);
  p.at = offset_of(t, p.first, t.cursor);
  return p;
}

// Puts the file lines paras in place of screen lines first..last, wrapped, the cursor at
// offset at of paras[which]. Nothing changes and false comes back when a line of the
// file would be longer than kMaxLineChars or the text longer than kMaxLines.
bool replace_lines(EditorText& t, int first, int last, const std::vector<std::string>& paras,
                   std::size_t which, std::size_t at)
{
  std::vector<Line> fresh;
  std::size_t cursor_first = 0;
  for(std::size_t i = 0; i < paras.size(); ++i)
  {
    if(paras[i].size() > kMaxLineChars)
      return false;
    if(i == which)
      cursor_first = fresh.size();
    wrap_paragraph(paras[i], std::size_t(t.wrap), fresh);
  }
  if(t.lines.size() - std::size_t(last - first + 1) + fresh.size() > kMaxLines)
    return false;
  t.lines.erase(t.lines.begin() + first, t.lines.begin() + last + 1);
  t.lines.insert(t.lines.begin() + first, fresh.begin(), fresh.end());
  t.cursor = position_in(t, first + int(cursor_first), at);
  t.want_col = t.cursor.col;
  t.modified = true;
  t.selecting = false;
  return true;
}

// ---- editing; false when the change was refused for length ----

bool insert_text(EditorText& t, const std::string& s)
{
  Para p = current_para(t);
  p.text.insert(p.at, s);
  return replace_lines(t, p.first, p.last, { p.text }, 0, p.at + s.size());
}

bool delete_left(EditorText& t)
{
  t.selecting = false;
  Para p = current_para(t);
  if(p.at > 0)
  {
    p.text.erase(p.at - 1, 1);
    return replace_lines(t, p.first, p.last, { p.text }, 0, p.at - 1);
  }
  if(p.first == 0)
    return true;
  const int before = para_first(t, p.first - 1);
  std::string joined = para_text(t, before, p.first - 1);
  const std::size_t at = joined.size();
  joined += p.text;
  return replace_lines(t, before, p.last, { joined }, 0, at);
}

bool delete_under(EditorText& t)
{
  t.selecting = false;
  Para p = current_para(t);
  if(p.at < p.text.size())
  {
    p.text.erase(p.at, 1);
    return replace_lines(t, p.first, p.last, { p.text }, 0, p.at);
  }
  if(p.last + 1 >= int(t.lines.size()))
    return true;
  const int after = para_last(t, p.last + 1);
  return replace_lines(t, p.first, after, { p.text + para_text(t, p.last + 1, after) }, 0, p.at);
}

bool new_line(EditorText& t)
{
  Para p = current_para(t);
  return replace_lines(t, p.first, p.last, { p.text.substr(0, p.at), p.text.substr(p.at) }, 1, 0);
}

// Removes the characters of the cursor's screen line, with the blank that separated them
// from the rest of their line of the file.
bool clear_line(EditorText& t)
{
  t.selecting = false;
  Para p = current_para(t);
  const int l = t.cursor.line;
  std::size_t start = offset_of(t, p.first, Pos{ l, 0 });
  std::size_t end = start + t.lines[l].text.size();
  if(l < p.last)
    end += t.lines[l].gap ? 1 : 0;
  else if(l > p.first && t.lines[l - 1].gap)
    --start;
  if(start == end)
    return true;
  p.text.erase(start, end - start);
  return replace_lines(t, p.first, p.last, { p.text }, 0, start);
}

// ---- selection ----

bool selection_active(const EditorText& t)
{
  return t.selecting && !(t.sel_start == t.sel_end);
}

// The lines of the file the selection touches, and where it starts and ends in them.
struct Span
{
  int first = 0;
  int last = 0;
  std::vector<std::string> paras;
  std::size_t ia = 0, oa = 0, ib = 0, ob = 0;
};

Span selection_span(const EditorText& t)
{
  Pos a = std::min(t.sel_start, t.sel_end), b = std::max(t.sel_start, t.sel_end);
  Span s;
  s.first = para_first(t, a.line);
  s.last = para_last(t, b.line);
  for(int l = s.first; l <= s.last;)
  {
    const int e = para_last(t, l);
    if(a.line >= l && a.line <= e)
    {
      s.ia = s.paras.size();
      s.oa = offset_of(t, l, a);
    }
    if(b.line >= l && b.line <= e)
    {
      s.ib = s.paras.size();
      s.ob = offset_of(t, l, b);
    }
    s.paras.push_back(para_text(t, l, e));
    l = e + 1;
  }
  return s;
}

// Clipboard pieces are lines of the file: a soft-wrapped line is copied whole.
void copy_selection(EditorText& t)
{
  if(!selection_active(t))
  {
    t.selecting = false;
    return;
  }
  Span s = selection_span(t);
  t.clipboard.clear();
  if(s.ia == s.ib)
    t.clipboard.push_back(s.paras[s.ia].substr(s.oa, s.ob - s.oa));
  else
  {
    t.clipboard.push_back(s.paras[s.ia].substr(s.oa));
    for(std::size_t i = s.ia + 1; i < s.ib; ++i)
      t.clipboard.push_back(s.paras[i]);
    t.clipboard.push_back(s.paras[s.ib].substr(0, s.ob));
  }
  t.selecting = false;
}

bool cut_selection(EditorText& t)
{
  if(!selection_active(t))
  {
    t.selecting = false;
    return true;
  }
  Span s = selection_span(t);
  copy_selection(t);
  std::string rest = s.paras[s.ia].substr(0, s.oa) + s.paras[s.ib].substr(s.ob);
  return replace_lines(t, s.first, s.last, { rest }, 0, s.oa);
}

bool paste(EditorText& t)
{
  if(t.selecting || t.clipboard.empty())
    return true;
  if(t.clipboard.size() == 1)
    return insert_text(t, t.clipboard[0]);
  Para p = current_para(t);
  std::vector<std::string> paras;
  paras.push_back(p.text.substr(0, p.at) + t.clipboard.front());
  for(std::size_t i = 1; i + 1 < t.clipboard.size(); ++i)
    paras.push_back(t.clipboard[i]);
  paras.push_back(t.clipboard.back() + p.text.substr(p.at));
  return replace_lines(t, p.first, p.last, paras, paras.size() - 1, t.clipboard.back().size());
}

// Widens the selected range to the cursor after a move from `before`.
void follow_selection(EditorText& t, Pos before)
{
  const Pos c = t.cursor;
  if(c < t.sel_start)
    t.sel_start = c;
  else if(t.sel_end < c)
    t.sel_end = c;
  else if(before.line == t.sel_end.line && c.line < before.line && t.sel_start.line < c.line)
    t.sel_end = c;
  else if(before.line == t.sel_start.line && c.line > before.line)
    t.sel_start = c;
}

// ---- cursor moves ----

int line_length(const EditorText& t, int line) { return int(t.lines[line].text.size()); }

void move_to(EditorText& t, Pos p, bool vertical = false)
{
  const Pos before = t.cursor;
  t.cursor = p;
  if(!vertical)
    t.want_col = p.col;
  if(t.selecting)
    follow_selection(t, before);
}

void move_vertical(EditorText& t, int lines)
{
  const int last = int(t.lines.size()) - 1;
  const int line = std::max(0, std::min(last, t.cursor.line + lines));
  move_to(t, Pos{ line, std::min(t.want_col, line_length(t, line)) }, true);
}

Pos step_right(const EditorText& t, Pos p)
{
  if(p.col < line_length(t, p.line))
    return Pos{ p.line, p.col + 1 };
  if(p.line + 1 < int(t.lines.size()))
    return Pos{ p.line + 1, 0 };
  return p;
}

Pos step_left(const EditorText& t, Pos p)
{
  if(p.col > 0)
    return Pos{ p.line, p.col - 1 };
  if(p.line > 0)
    return Pos{ p.line - 1, line_length(t, p.line - 1) };
  return p;
}

bool at_start(Pos p) { return p.line == 0 && p.col == 0; }

bool at_end(const EditorText& t, Pos p)
{
  return p.line + 1 == int(t.lines.size()) && p.col == line_length(t, p.line);
}

// Words are separated by blanks; the end of a line separates them too, unless the line
// was cut inside a word.
bool blank_at(const EditorText& t, Pos p)
{
  const Line& line = t.lines[p.line];
  if(p.col >= int(line.text.size()))
    return !(line.continued && !line.gap);
  return line.text[p.col] == ' ' || line.text[p.col] == '\t';
}

void next_word(EditorText& t)
{
  Pos p = t.cursor;
  while(!at_end(t, p) && !blank_at(t, p))
    p = step_right(t, p);
  while(!at_end(t, p) && blank_at(t, p))
    p = step_right(t, p);
  move_to(t, p);
}

void previous_word(EditorText& t)
{
  Pos p = t.cursor;
  while(!at_start(p) && blank_at(t, step_left(t, p)))
    p = step_left(t, p);
  while(!at_start(p) && !blank_at(t, step_left(t, p)))
    p = step_left(t, p);
  move_to(t, p);
}

void keep_cursor_visible(EditorText& t)
{
  const int nr = rows(), nc = columns();
  if(t.cursor.line < t.top)
    t.top = t.cursor.line;
  if(t.cursor.line >= t.top + nr)
    t.top = t.cursor.line - nr + 1;
  // The cursor may stand right after the last visible column (the end of a full line).
  if(t.cursor.col < t.left)
    t.left = std::max(0, t.cursor.col - nc / 3);
  if(t.cursor.col > t.left + nc)
    t.left = t.cursor.col - nc;
}

// ---- loading and saving ----

// Appends one line of the file; false when it did not fit whole under kMaxLines.
bool add_paragraph(EditorText& t, const std::string& line)
{
  std::vector<Line> pieces;
  wrap_paragraph(line, std::size_t(t.wrap), pieces);
  const std::size_t room = kMaxLines - t.lines.size();
  if(pieces.size() <= room)
  {
    t.lines.insert(t.lines.end(), pieces.begin(), pieces.end());
    return true;
  }
  t.lines.insert(t.lines.end(), pieces.begin(), pieces.begin() + long(room));
  if(!t.lines.empty())
  {
    t.lines.back().continued = false;
    t.lines.back().gap = 0;
  }
  return false;
}

// Reads the file into t (an empty text when it cannot be read); false when some of it
// was over the limits and is not kept.
bool load_text(EditorText& t, const char* path)
{
  std::vector<std::string> clipboard;
  clipboard.swap(t.clipboard);
  t = EditorText();
  t.clipboard.swap(clipboard);
  t.lines.clear();
  t.path = path;
  t.has_path = true;
  t.wrap = columns();

  bool whole = true;
  if(FILE* fp = RegularFile::openStream(path))
  {
    std::string line;
    bool cut = false;
    std::vector<std::string> file_lines;
    while(read_text_line(fp, line, kMaxLineChars, cut))
      file_lines.push_back(line);
    // UTF-8 becomes one byte per character unless a character has no such byte.
    std::vector<std::string> converted(file_lines.size());
    bool utf8 = true, beyond = false;
    for(std::size_t i = 0; i < file_lines.size() && utf8; ++i)
      utf8 = utf8_to_latin1(file_lines[i], converted[i], beyond);
    t.raw_bytes = utf8 && beyond;
    if(utf8 && !beyond)
      file_lines.swap(converted);
    for(std::string& line : file_lines)
    {
      for(char& c : line)
        if(static_cast<unsigned char>(c) < 32 && c != '\t')
          c = ' ';
      if(!add_paragraph(t, line))
      {
        whole = false;
        break;
      }
    }
    whole = whole && !cut;
    std::fclose(fp);
  }
  if(t.lines.empty())
    t.lines.push_back(Line());
  return whole;
}

// The lines wrapped again when the font cell changed since they were wrapped; the old
// wrap stays when the new one would not fit under kMaxLines.
void rewrap(EditorText& t)
{
  if(t.wrap == columns())
    return;
  std::vector<std::string> paras;
  std::size_t which = 0, at = 0;
  for(int l = 0; l < int(t.lines.size());)
  {
    const int e = para_last(t, l);
    if(t.cursor.line >= l && t.cursor.line <= e)
    {
      which = paras.size();
      at = offset_of(t, l, t.cursor);
    }
    paras.push_back(para_text(t, l, e));
    l = e + 1;
  }
  const int old = t.wrap;
  const bool modified = t.modified;
  t.wrap = columns();
  if(!replace_lines(t, 0, int(t.lines.size()) - 1, paras, which, at))
    t.wrap = old;
  t.modified = modified;
  t.top = t.left = 0;
}

// Writes the text as UTF-8, every line of the file ended by LF; an empty text removes
// the file.
bool save_text(EditorText& t)
{
  const bool empty = t.lines.size() == 1 && t.lines[0].text.empty();
  if(empty)
  {
    if(std::remove(t.path.c_str()) != 0 && errno != ENOENT)
      return false;
  }
  else
  {
    std::string bytes;
    for(const Line& line : t.lines)
    {
      bytes += line.text;
      if(!line.continued)
        bytes += "\n";
      else if(line.gap)
        bytes += line.gap;
    }
    if(!t.raw_bytes)
      bytes = latin1_to_utf8(bytes);
    if(write_file_replacing(t.path.c_str(), bytes) != 0)
      return false;
  }
  t.modified = false;
  // The main menu's item tells whether the current game has a comment.
  char comment[GAME_PATH_MAX];
  if(game_file_path(comment, sizeof(comment), "txt", "txt") && t.path == comment)
    frontend_settings.comment_present = empty ? 0 : 1;
  return true;
}

// ---- screen ----

void draw_editor(const EditorText& t, bool keyboard, bool cursor_on)
{
  const int W = std::max(1, cell_width), H = std::max(1, cell_height);
  const int nc = columns(), nr = rows();
  const int x0 = (800 - nc * W) / 2, y0 = (480 - nr * H) / 2;
  const uint16_t cyan = map_color(0, 255, 255), black = map_color(0, 0, 0);
  screen_fill(0);
  show_help_image();

  const bool sel = t.selecting;
  const Pos a = std::min(t.sel_start, t.sel_end), b = std::max(t.sel_start, t.sel_end);
  for(int r = 0; r < nr && t.top + r < int(t.lines.size()); ++r)
  {
    const int l = t.top + r;
    const std::string& s = t.lines[l].text;
    for(int c = t.left; c < int(s.size()) && c < t.left + nc; ++c)
    {
      const unsigned char ch = static_cast<unsigned char>(s[c]);
      const int glyph = ch == '\t' ? 1 : ch < 32 ? ' ' : ch;
      if(glyph == ' ')
        continue;
      const Pos p{ l, c };
      const bool inside = sel && !(p < a) && p < b;
      draw_char_cursor(x0 + (c - t.left) * W, y0 + r * H, inside ? black : cyan, 0, glyph, 0);
    }
  }
  if(cursor_on)
  {
    const int x = std::min(799, x0 + (t.cursor.col - t.left) * W);
    fill_box(x, y0 + (t.cursor.line - t.top) * H, 0, H, cyan);
  }
  if(keyboard)
  {
    vkbd_place(0, 0);
    vkbd_draw(1);
  }
  flip();
}

void editor_message(const EditorText& t, bool keyboard, const char* message)
{
  const int W = std::max(1, cell_width), H = std::max(1, cell_height);
  draw_editor(t, keyboard, false);
  // On a dark box, so it reads over any text.
  const int len = int(std::strlen(message));
  fill_box(240 - W, 200 - H / 2, (len + 2) * W, 2 * H, map_color(0, 0, 0));
  draw_text(240, 200, message, map_color(255, 0, 0));
  flip();
  frontend_sleep(1000000);
}

// One editing session.
struct Session
{
  EditorText& t;
  bool keyboard = false;
  bool refused = false;   // a change was refused for length

  void change(bool done)
  {
    if(!done)
      refused = true;
  }

  void delete_left_or_cut() { change(selection_active(t) ? cut_selection(t) : delete_left(t)); }
  void delete_under_or_cut() { change(selection_active(t) ? cut_selection(t) : delete_under(t)); }

  void code(int code)
  {
    switch(code)
    {
      case VK_SELECT:
      case VK_START:
        keyboard = false;
        pad_wait_release();
        return;
      case VK_DEL:
        delete_left_or_cut();
        return;
      case VK_NL:
        change(new_line(t));
        return;
      case VK_TAB:
        change(insert_text(t, "\t"));
        return;
      case VK_CLR:
        change(clear_line(t));
        return;
      case VK_TOP:
        move_to(t, Pos{ 0, 0 });
        return;
      case 127:   // the Delete key of a keyboard
        delete_under_or_cut();
        return;
      default:
        break;
    }
    if(code < 32)
      return;
    // Characters are single bytes (Latin-1); a packed two-byte UTF-8 code of that range
    // becomes its byte, any other code above one byte is not a character.
    int byte = code;
    if(code > 0xFF)
    {
      if((code >> 8) == 0xC2)
        byte = code & 0xFF;
      else if((code >> 8) == 0xC3)
        byte = (code & 0xFF) | 0x40;
      else
        return;
    }
    change(insert_text(t, std::string(1, char(byte))));
  }

  // false when the user leaves.
  bool buttons(const PadState& pad)
  {
    const uint32_t b = pad.buttons;
    const int last = int(t.lines.size()) - 1;
    if(b & PAD_LTRIGGER)
    {
      if(b & (PAD_UP | PAD_Y))
        move_to(t, Pos{ 0, 0 });
      else if(b & (PAD_DOWN | PAD_X))
        move_to(t, Pos{ last, 0 });
      else if(b & (PAD_RIGHT | PAD_B))
        move_to(t, Pos{ t.cursor.line, line_length(t, t.cursor.line) });
      else if(b & (PAD_LEFT | PAD_A))
        move_to(t, Pos{ t.cursor.line, 0 });
      return true;
    }
    if(b & PAD_RTRIGGER)
    {
      if(b & PAD_UP)
      {
        t.top = std::max(0, t.top - rows());
        move_vertical(t, -rows());
      }
      else if(b & PAD_DOWN)
      {
        t.top = std::min(last, t.top + rows());
        move_vertical(t, rows());
      }
      else if(b & PAD_LEFT)
        previous_word(t);
      else if(b & PAD_RIGHT)
        next_word(t);
      else if(b & PAD_SELECT)
      {
        t.selecting = !t.selecting;
        t.sel_start = t.sel_end = t.cursor;
      }
      else if(b & PAD_Y)
        copy_selection(t);
      else if(b & PAD_X)
        change(cut_selection(t));
      else if(b & PAD_B)
        change(paste(t));
      else if(b & PAD_A)
      {
        Para p = current_para(t);
        const bool modified = t.modified;
        change(replace_lines(t, p.first, p.last, { p.text }, 0, p.at));
        t.modified = modified;
      }
      return true;
    }
    if(b & PAD_START)
    {
      // The press that shows the keyboard does not also type on it.
      keyboard = true;
      vkbd_prime(pad);
    }
    else if(b & PAD_SELECT)
      return false;
    else if(b & PAD_UP)
      move_vertical(t, -1);
    else if(b & PAD_DOWN)
      move_vertical(t, 1);
    else if(b & PAD_LEFT)
      move_to(t, step_left(t, t.cursor));
    else if(b & PAD_RIGHT)
      move_to(t, step_right(t, t.cursor));
    else if(b & PAD_Y)
      delete_left_or_cut();
    else if(b & PAD_A)
      delete_under_or_cut();
    else if(b & PAD_B)
      change(insert_text(t, " "));
    else if(b & PAD_X)
      change(new_line(t));
    return true;
  }

  void run()
  {
    uint32_t held = 0;             // the button set last seen
    uint32_t held_since = frontend_ticks();
    bool repeating = false;
    uint32_t drawn = frontend_ticks();
    bool cursor_on = true;
    uint32_t blink = frontend_ticks();
    bool told = false;             // "Text too long !" shown for the press being handled

    keep_cursor_visible(t);
    draw_editor(t, keyboard, cursor_on);
    for(;;)
    {
      PadState pad;
      int typed = -1;
      bool pressed = false, changed = false, refresh = false;
      for(;;)
      {
        pad_poll(&pad);
        typed = text_queue_pop();
        const uint32_t b = pad.buttons;
        if(b != held)
        {
          // Only a newly pressed button acts: letting go of one button of a combination
          // must not run what the buttons still held do alone.
          pressed = (b & ~held) != 0;
          changed = true;
          held = b;
          held_since = pad.time;
          repeating = false;
          told = false;
          break;
        }
        if(b && uint32_t(pad.time - held_since) > (repeating ? kNextRepeat : kFirstRepeat))
        {
          pressed = changed = true;
          repeating = true;
          held_since = pad.time;
          break;
        }
        if(typed != -1)
          break;
        if(!b && since(drawn) > kRefresh)
        {
          refresh = true;
          break;
        }
        if(frontend_exit_requested())
          break;
        frontend_sleep(kPollPause);
      }
      // The program is ending: the text is left as SELECT leaves it (saved when changed).
      if(frontend_exit_requested())
        break;

      refused = false;
      bool acted = false;
      if(keyboard && changed)
      {
        // While the keyboard is shown the pad types on it.
        const int c = vkbd_decode(pad);
        if(c != VK_NONE)
        {
          code(c);
          acted = true;
        }
        acted = acted || vkbd_needs_redraw();
      }
      else if(pressed)
      {
        if(!buttons(pad))
          break;
        acted = true;
      }
      if(typed != -1)
      {
        code(vkbd_key_code(typed));
        told = false;
        acted = true;
      }

      if(acted)
      {
        cursor_on = true;
        blink = frontend_ticks();
      }
      else if(refresh && since(blink) > kBlink)
      {
        cursor_on = !cursor_on;
        blink = frontend_ticks();
      }
      keep_cursor_visible(t);
      if(refused && !told)
      {
        told = true;
        editor_message(t, keyboard, "Text too long !");
      }
      draw_editor(t, keyboard, cursor_on);
      drawn = frontend_ticks();
    }

    if(t.modified && !save_text(t))
      editor_message(t, false, "Can't save file !");
    pad_wait_release();
  }
};

// ---- help viewer ----

void read_help()
{
  gHelp.clear();
  gHelpTop = 0;
  gHelpRead = true;
  FILE* fp = RegularFile::openStream("./help.txt");
  if(!fp)
  {
    gHelp.push_back("no help file found !");
    return;
  }
  std::string line;
  bool cut = false;
  while(gHelp.size() < kMaxHelpLines && read_text_line(fp, line, 4096, cut))
    gHelp.push_back(line);
  std::fclose(fp);
}

void draw_help()
{
  const int W = std::max(1, cell_width), H = std::max(1, cell_height);
  const int page = rows();
  const std::size_t width = std::size_t(std::max(1, (800 - 2 * W) / W));
  screen_fill(0);
  show_help_image();
  for(int k = 0; k < page; ++k)
  {
    const int i = gHelpTop + k;
    std::string s = i < int(gHelp.size()) ? gHelp[i] : std::string();
    for(char& c : s)
      if(static_cast<unsigned char>(c) < 32)
        c = ' ';
    s.resize(width, ' ');
    draw_text(W, k * H, s.c_str(), map_color(0, 255, 255));
  }
  flip();
}

}  // namespace

void edit_text_file(const char* path)
{
  if(!path)
    return;
  pad_wait_release();
  EditorText& t = text();
  Session session{ t };
  if(!t.has_path || t.path != path)
  {
    if(!load_text(t, path))
      editor_message(t, false, "Text too long !");
  }
  else
    rewrap(t);
  // Return and Space type here instead of being the X button.
  pad_set_text_entry(true);
  session.run();
  pad_set_text_entry(false);
}

int help_viewer()
{
  pad_wait_release();
  if(!gHelpRead)
    read_help();
  const int page = rows();
  const int count = int(gHelp.size());
  uint32_t last_buttons = 0;
  uint32_t last_time = frontend_ticks();
  for(;;)
  {
    draw_help();
    PadState pad;
    for(;;)
    {
      pad_poll(&pad);
      if(pad.buttons != last_buttons || uint32_t(pad.time - last_time) > kHelpRepeat ||
         frontend_exit_requested())
        break;
      frontend_sleep(kPollPause);
    }
    if(frontend_exit_requested())
      return 1;
    last_buttons = pad.buttons;
    last_time = pad.time;
    const uint32_t b = pad.buttons;
    if(b & PAD_SELECT)
    {
      pad_wait_release();
      return 1;
    }
    if(b & PAD_UP)
      gHelpTop = std::max(0, gHelpTop - 1);
    else if(b & PAD_DOWN)
    {
      if(gHelpTop + 1 < count)
        ++gHelpTop;
    }
    else if(b & PAD_LEFT)
      gHelpTop = std::max(0, gHelpTop - page);
    else if(b & PAD_RIGHT)
    {
      // A page on, but no further than the last full page: the end of the text is
      // reached by paging too.
      gHelpTop = std::max(gHelpTop, std::min(gHelpTop + page, count - page));
    }
  }
}

int editor_line_count() { return int(text().lines.size()); }

std::string editor_line(int index)
{
  const EditorText& t = text();
  return index >= 0 && index < int(t.lines.size()) ? t.lines[index].text : std::string();
}

bool editor_line_continued(int index)
{
  const EditorText& t = text();
  return index >= 0 && index < int(t.lines.size()) && t.lines[index].continued;
}

void editor_cursor(int* line, int* column)
{
  *line = text().cursor.line;
  *column = text().cursor.col;
}

bool editor_modified() { return text().modified; }
bool editor_selecting() { return text().selecting; }
const std::vector<std::string>& editor_clipboard() { return text().clipboard; }
int editor_columns() { return columns(); }

int help_line_count() { return int(gHelp.size()); }
int help_first_line() { return gHelpTop; }

void editor_forget()
{
  gText.reset();
  gHelp.clear();
  gHelpRead = false;
  gHelpTop = 0;
}
