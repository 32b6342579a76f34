#ifndef EXPRESSION_HPP
#define EXPRESSION_HPP

#include "bspf.hpp"

#include <functional>
#include <memory>
#include <vector>

// A condition or value typed by the user: "a == 3 && [$80] > $10", "x & 1", "frame >= 5".
// Numbers are $hex, %binary or decimal; names are looked up when the expression is
// evaluated (registers, flags, beam, labels: the caller's lookup); [e] is the byte at
// address e. Operators, loosest first: || && == != < <= > >= | ^ & + - * / and the unary
// ! - ~. Values are 64-bit signed; a comparison gives 0 or 1.
class Expression
{
  public:
    // A name's value, false when the name is unknown.
    using Names = std::function<bool(const string& name, Int64& value)>;
    // The byte at an address.
    using Memory = std::function<uInt8(uInt16 address)>;

    // False with the reason in `error` for text that is not an expression; a name is
    // checked here already (with `names`) so a typo is told at once.
    bool parse(const string& text, const Names& names, string& error);
    Int64 evaluate(const Names& names, const Memory& memory) const;
    const string& text() const { return myText; }

  private:
    struct Node
    {
      enum Kind { Number, Name, Memory, Unary, Binary } kind = Number;
      Int64 value = 0;
      string op;                    // the operator, or the name
      std::unique_ptr<Node> left, right;
    };
    using NodePtr = std::unique_ptr<Node>;

    struct Parser;
    static Int64 eval(const Node& n, const Names& names, const Memory& memory);

    string myText;
    std::shared_ptr<Node> myRoot;
};

#endif
