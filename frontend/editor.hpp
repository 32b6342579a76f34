#ifndef EDITOR_HPP
#define EDITOR_HPP

// The two text screens: a word-wrapping text editor run with the pad, typed keys and the
// virtual keyboard (the comment of a game, the shared cheat list), and the help viewer.
#include <string>
#include <vector>

// Runs the editor on the file at path until the user leaves with SELECT; the text is
// saved then when it was changed (CR LF line ends; an empty text removes the file).
// The text stays in memory for the run: opening the same path again shows it as it was
// left, a failed save included. A file that cannot be read gives an empty text.
void edit_text_file(const char* path);

// Shows "./help.txt" page by page until SELECT; always 1.
int help_viewer();

// ---- inspection, for tests ----
// Lines on screen (soft-wrapped pieces of the file's lines); continued: the next line
// carries on the same line of the file.
int editor_line_count();
std::string editor_line(int index);
bool editor_line_continued(int index);
void editor_cursor(int* line, int* column);
bool editor_modified();
bool editor_selecting();
const std::vector<std::string>& editor_clipboard();
// Columns of the wrap (800 / cell width).
int editor_columns();
// The help text's line count and its first visible line.
int help_line_count();
int help_first_line();
// Forgets the text in memory, clipboard included, and the help text read.
void editor_forget();

#endif
