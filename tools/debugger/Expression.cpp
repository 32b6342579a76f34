/*
 * Turns the text of an expression into a tree of nodes once, then computes its value from that
 * tree as often as asked. Parsing descends from the loosest operator row to single operands, with
 * one shared read position that moves forward only. A failure travels up as a null node while the
 * first message is kept. Names are checked while parsing but looked up again at each evaluation,
 * and memory is read only then, so one parsed tree follows the machine's changing state.
 */
#include "Expression.hpp"

#include <cctype>

// Recursive descent over the text, one level per precedence row.
struct Expression::Parser
{
  const string& s;
  size_t at = 0;
  const Names& names;
  string error;

  // The cast matters: isspace is undefined for negative values, which a plain char above 127 can
  // be.
  void blanks() { while(at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at; }

  // Skips blanks even when the operator doesn't match, and moves past the operator only on a
  // match. At the end of the text the comparison is with an empty piece, so it fails without
  // reading further.
  bool take(const char* op)
  {
    blanks();
    const size_t n = std::char_traits<char>::length(op);
    if(s.compare(at, n, op) != 0)
      return false;
    // "<" is not the start of "<=", "&" not of "&&", "|" not of "||", "!" not of "!=".
    if(n == 1 && at + 1 < s.size())
    {
      const char next = s[at + 1];
      if((op[0] == '<' || op[0] == '>' || op[0] == '!' || op[0] == '=') && next == '=')
        return false;
      if((op[0] == '&' || op[0] == '|') && next == op[0])
        return false;
    }
    at += n;
    return true;
  }

  NodePtr binary(NodePtr l, const char* op, NodePtr r)
  {
    if(!l || !r)
      return nullptr;
    NodePtr n(new Node);
    n->kind = Node::Binary;
    n->op = op;
    n->left = std::move(l);
    n->right = std::move(r);
    return n;
  }

  // The operator rows, loosest first.
  NodePtr level(int row)
  {
    // Unlike in C, the bit operators bind tighter than comparisons: "6 & 2 == 2" is (6 & 2) == 2,
    // giving 1, where C would give 0.
    static const std::vector<std::vector<const char*>> rows = {
      { "||" }, { "&&" }, { "==", "!=" }, { "<=", ">=", "<", ">" }, { "|" }, { "^" }, { "&" },
      { "+", "-" }, { "*", "/" }
    };
    if(row == int(rows.size()))
      return unary();
    NodePtr left = level(row + 1);
    for(;;)
    {
      const char* found = nullptr;
      for(const char* op : rows[size_t(row)])
        if(take(op)) { found = op; break; }
      if(!found || !left)
        return left;
      // Folding into the left operand makes a row group from the left: "10-4-3" becomes (10-4)-3,
      // which is 3. A missing right operand makes left null, which ends the loop on its next pass.
      left = binary(std::move(left), found, level(row + 1));
    }
  }

  NodePtr unary()
  {
    for(const char* op : { "!", "-", "~" })
      if(take(op))
      {
        NodePtr operand = unary();
        if(!operand)
          return nullptr;
        NodePtr n(new Node);
        n->kind = Node::Unary;
        n->op = op;
        n->left = std::move(operand);
        return n;
      }
    return primary();
  }

  NodePtr primary()
  {
    blanks();
    if(at >= s.size())
      return fail("the expression ends too early");
    if(take("("))
    {
      NodePtr inner = level(0);
      if(inner && !take(")"))
        return fail("')' missing");
      return inner;
    }
    if(take("["))
    {
      NodePtr inner = level(0);
      if(inner && !take("]"))
        return fail("']' missing");
      if(!inner)
        return nullptr;
      NodePtr n(new Node);
      n->kind = Node::Memory;
      n->left = std::move(inner);
      return n;
    }
    const char c = s[at];
    if(c == '$' || c == '%' || std::isdigit(static_cast<unsigned char>(c)))
    {
      const int base = c == '$' ? 16 : c == '%' ? 2 : 10;
      const size_t start = (c == '$' || c == '%') ? at + 1 : at;
      size_t end = start;
      // Hex digits are collected for every base so that a wrong digit spoils the whole number:
      // "12ab" yields four characters of which stoull uses two, and is refused instead of being
      // read as 12.
      while(end < s.size() && std::isxdigit(static_cast<unsigned char>(s[end])))
        ++end;
      const string digits = s.substr(start, end - start);
      size_t used = 0;
      Int64 v = 0;
      try { v = Int64(std::stoull(digits, &used, base)); } catch(...) { used = 0; }
      if(digits.empty() || used != digits.size())
        return fail("bad number '" + s.substr(at, end - at) + "'");
      at = end;
      NodePtr n(new Node);
      n->value = v;
      return n;
    }
    if(std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.')
    {
      size_t end = at;
      while(end < s.size() && (std::isalnum(static_cast<unsigned char>(s[end])) || s[end] == '_' || s[end] == '.'))
        ++end;
      const string name = s.substr(at, end - at);
      Int64 unused;
      // Only whether the name is known counts here; the node stores the name, not this value.
      if(!names(name, unused))
        return fail("unknown name '" + name + "'");
      at = end;
      NodePtr n(new Node);
      n->kind = Node::Name;
      n->op = name;
      return n;
    }
    return fail(string("unexpected '") + c + "'");
  }

  NodePtr fail(const string& why)
  {
    // The first error is the one nearest the cause, so later failures on the way out don't replace
    // it.
    if(error.empty())
      error = why;
    return nullptr;
  }
};

bool Expression::parse(const string& text, const Names& names, string& error)
{
  Parser p{text, 0, names, ""};
  NodePtr root = p.level(0);
  p.blanks();
  // A valid start isn't enough: "1 2" stops after the 1, and the rest is reported. Trailing blanks
  // were skipped just before and are accepted.
  if(root && p.at != text.size())
  {
    root.reset();
    p.fail("unexpected '" + text.substr(p.at) + "'");
  }
  if(!root)
  {
    error = p.error.empty() ? "bad expression" : p.error;
    return false;
  }
  // Reached only on success, so a failed parse leaves the previous expression in place.
  myText = text;
  myRoot = std::shared_ptr<Node>(root.release());
  return true;
}

Int64 Expression::evaluate(const Names& names, const Memory& memory) const
{
  // With nothing parsed yet the value is 0, which reads as false in a condition.
  return myRoot ? eval(*myRoot, names, memory) : 0;
}

Int64 Expression::eval(const Node& n, const Names& names, const Memory& memory)
{
  switch(n.kind)
  {
    case Node::Number: return n.value;
    case Node::Name: { Int64 v = 0; names(n.op, v); return v; }
    // The address is cut to 16 bits, so [$10080] reads $0080 and [-1] reads $FFFF.
    case Node::Memory: return memory(uInt16(eval(*n.left, names, memory)));
    case Node::Unary:
    {
      const Int64 v = eval(*n.left, names, memory);
      return n.op == "!" ? !v : n.op == "-" ? -v : ~v;
    }
    case Node::Binary:
    {
      const string& op = n.op;
      const Int64 l = eval(*n.left, names, memory);
      // && and || look at the right side only when it decides.
      if(op == "&&") return l && eval(*n.right, names, memory);
      if(op == "||") return l || eval(*n.right, names, memory);
      const Int64 r = eval(*n.right, names, memory);
      if(op == "==") return l == r;
      if(op == "!=") return l != r;
      if(op == "<") return l < r;
      if(op == "<=") return l <= r;
      if(op == ">") return l > r;
      if(op == ">=") return l >= r;
      if(op == "|") return l | r;
      if(op == "^") return l ^ r;
      if(op == "&") return l & r;
      if(op == "+") return l + r;
      if(op == "-") return l - r;
      if(op == "*") return l * r;
      // Dividing by zero gives 0, so a condition whose divisor happens to be zero doesn't stop the
      // program.
      if(op == "/") return r == 0 ? 0 : l / r;
      return 0;
    }
  }
  return 0;
}
