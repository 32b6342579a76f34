/*
 * Looks up a game's properties by layering sources: built-in tables first, then the user's record,
 * then an optional setting that forces the display window. User records live in a height-balanced
 * binary tree keyed by MD5, filled by readFile and insertRecord and written back by writeFile.
 * Each tree node carries a save flag, which decides whether writeFile emits it, and a bit mask of
 * the keys the record states, which decides what find lets it override.
 */
#include "PropertiesSet.hpp"

#include "DefProps.hpp"
#include "FileReplacer.hpp"
#include "OSystem.hpp"
#include "RegularFile.hpp"
#include "Settings.hpp"
#include "UserRecordFile.hpp"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <sstream>
#include <vector>

namespace {
// Larger user files are read only this far (a record is a few hundred bytes).
constexpr std::size_t kMaxUserFileSize = 64u << 20;
}

PropertiesSet::PropertiesSet(OSystem* osystem)
  : myOSystem(osystem),
    myRoot(nullptr),
    mySize(0)
{
}

PropertiesSet::~PropertiesSet()
{
  std::vector<TreeNode*> pending;
  if(myRoot)
    pending.push_back(myRoot);
  while(!pending.empty())
  {
    TreeNode* node = pending.back();
    pending.pop_back();
    if(node->left)  pending.push_back(node->left);
    if(node->right) pending.push_back(node->right);
    delete node->props;
    delete node;
  }
}

void PropertiesSet::readFile(const string& path, bool save)
{
  string bytes;
  // An unreadable file leaves the set as it was, without a warning.
  if(!RegularFile::read(path, bytes, kMaxUserFileSize, false))
    return;
  std::istringstream in(bytes);
  while(in.good())
  {
    Properties properties;
    uInt32 stated = 0;
    // A record that runs into the end of the file without its terminator is dropped;
    // one whose terminator is the file's last line, without a newline, is kept.
    if(properties.readRecord(in, &stated))
      insertRecord(properties, save, stated);
  }
  // The damage the reader steps over, so that the player can mend it.
  std::vector<string> problems;
  UserRecordFile::scan(bytes, &problems);
  for(const string& p : problems)
    std::cerr << "WARNING: " << path << ": " << p << std::endl;
}

void PropertiesSet::update(TreeNode* node)
{
  node->height = 1 + std::max(heightOf(node->left), heightOf(node->right));
}

PropertiesSet::TreeNode* PropertiesSet::rotateLeft(TreeNode* node)
{
  TreeNode* top = node->right;
  node->right = top->left;
  top->left = node;
  // The old top is now a child of the new one, so its height must be brought up to date first.
  update(node);
  update(top);
  return top;
}

PropertiesSet::TreeNode* PropertiesSet::rotateRight(TreeNode* node)
{
  TreeNode* top = node->left;
  node->left = top->right;
  top->right = node;
  update(node);
  update(top);
  return top;
}

// Restores the balance of one node whose subtrees differ in height by two. If the taller child
// leans inwards, it is rotated first, since a single rotation would only move the excess to the
// other side. Inserting keys 1, 3, 2 shows it: 3 turns right so that 2 stands above it, then 1
// turns left, leaving 2 on top of 1 and 3.
PropertiesSet::TreeNode* PropertiesSet::rebalance(TreeNode* node)
{
  update(node);
  const int balance = int(heightOf(node->left)) - int(heightOf(node->right));
  if(balance > 1)
  {
    if(heightOf(node->left->left) < heightOf(node->left->right))
      node->left = rotateLeft(node->left);
    return rotateRight(node);
  }
  if(balance < -1)
  {
    if(heightOf(node->right->right) < heightOf(node->right->left))
      node->right = rotateRight(node->right);
    return rotateLeft(node);
  }
  return node;
}

// Recursion depth is the tree's height, at most ~1.44 log2(n).
PropertiesSet::TreeNode* PropertiesSet::insert(TreeNode* node, const Properties& properties,
                                               bool save, uInt32 stated)
{
  if(!node)
  {
    ++mySize;
    return new TreeNode{ new Properties(properties), nullptr, nullptr, save, stated, 1 };
  }
  // The MD5 is the only key, so a second record with the same one replaces the first, including
  // its save flag and mask. The tree's shape is unchanged then, and this node needs no
  // rebalancing.
  const string& md5 = properties.get(Properties::Cartridge_MD5);
  const string& key = node->props->get(Properties::Cartridge_MD5);
  if(md5 == key)
  {
    *node->props = properties;
    node->save = save;
    node->stated = stated;
    return node;
  }
  if(md5 < key)
    node->left = insert(node->left, properties, save, stated);
  else
    node->right = insert(node->right, properties, save, stated);
  return rebalance(node);
}

void PropertiesSet::insertRecord(const Properties& properties, bool save)
{
  // Without a mask from a parsed file, a key counts as stated when its value differs from the
  // default. If only keys 0 and 3 differ, the mask is 1 + 8 = 9. A value equal to its default
  // therefore never overrides a built-in one in find.
  uInt32 stated = 0;
  for(int key = 0; key < Properties::kNumKeys; ++key)
    if(properties.value(key) != Properties::defaultValue(key))
      stated |= 1u << key;
  insertRecord(properties, save, stated);
}

void PropertiesSet::insertRecord(const Properties& properties, bool save, uInt32 stated)
{
  myRoot = insert(myRoot, properties, save, stated);
}

// Each output pointer may be null, and on a miss none of the outputs is written.
bool PropertiesSet::findUserRecord(const string& md5, Properties* properties, bool* save,
                                   uInt32* stated) const
{
  const TreeNode* node = myRoot;
  while(node)
  {
    const string& key = node->props->get(Properties::Cartridge_MD5);
    if(md5 == key)
    {
      if(properties) *properties = *node->props;
      if(save) *save = node->save;
      if(stated) *stated = node->stated;
      return true;
    }
    node = (md5 < key) ? node->left : node->right;
  }
  return false;
}

namespace {

void assignFields(const char* const* fields, Properties& properties)
{
  for(int key = 0; key < kDefPropsFields; ++key)
  {
    const char* field = fields[key];
    // Null and empty table fields are skipped, so values assigned by an earlier layer stay in
    // place.
    if(field && *field)
      properties.assign(key, field);
  }
}

}  // namespace

bool PropertiesSet::findBuiltIn(const string& md5, Properties& properties)
{
  // The table is a binary search tree laid out in an array: row i has its smaller keys under 2i +
  // 1 and its larger ones under 2i + 2. A search that goes right, then left visits rows 0, 2 and
  // 5. Reordering the rows would break it.
  int i = 0;
  while(i < kDefPropsRows)
  {
    const char* rowMd5 = DefProps[i][Properties::Cartridge_MD5];
    int c = std::strncmp(md5.c_str(), rowMd5 ? rowMd5 : "", 32);
    if(c == 0)
    {
      assignFields(DefProps[i], properties);
      return true;
    }
    i = (c < 0) ? 2 * i + 1 : 2 * i + 2;
  }
  return false;
}

bool PropertiesSet::findBuiltInSha1(const string& sha1, Properties& properties)
{
  if(sha1.size() != 40)
    return false;
  const DefPropsSha1Row* end = DefPropsSha1 + kDefPropsSha1Rows;
  // The binary search needs this table sorted by SHA-1 in strcmp order.
  const DefPropsSha1Row* row = std::lower_bound(DefPropsSha1, end, sha1,
      [](const DefPropsSha1Row& r, const string& key) { return std::strcmp(r.sha1, key.c_str()) < 0; });
  if(row == end || sha1 != row->sha1)
    return false;
  assignFields(row->fields, properties);
  return true;
}

bool PropertiesSet::findBuiltIn(const string& md5, const string& sha1, Properties& properties)
{
  // Both lookups must run, hence two variables rather than one || expression that would skip the
  // second. The MD5 row comes last, so its non-empty fields win over those of the SHA-1 row.
  const bool bySha1 = findBuiltInSha1(sha1, properties);
  const bool byMd5 = findBuiltIn(md5, properties);
  return bySha1 || byMd5;
}

void PropertiesSet::find(const string& md5, const string& sha1, Properties& properties) const
{
  // Starting from defaults keeps anything the caller left in the object out of the result.
  properties.resetToDefaults();
  findBuiltIn(md5, sha1, properties);
  Properties user;
  uInt32 stated = 0;
  if(findUserRecord(md5, &user, nullptr, &stated))
    for(int key = 0; key < Properties::kNumKeys; ++key)
      if(stated & (1u << key))
        properties.assign(key, user.value(key));

  // Applied last, so this setting beats both the built-in tables and the user's own record.
  if(myOSystem && myOSystem->settingsPtr() && myOSystem->settings().getBool("tiadefaults"))
  {
    properties.assign(Properties::Display_XStart, "0");
    properties.assign(Properties::Display_Width, "160");
    properties.assign(Properties::Display_YStart, "34");
    properties.assign(Properties::Display_Height, "210");
  }
}

bool PropertiesSet::writeFile(const string& path) const
{
  std::ostringstream out;
  // In-order walk without recursion.
  std::vector<const TreeNode*> stack;
  const TreeNode* node = myRoot;
  while(node || !stack.empty())
  {
    while(node)
    {
      stack.push_back(node);
      node = node->left;
    }
    node = stack.back();
    stack.pop_back();
    if(node->save)
      node->props->writeRecord(out);
    node = node->right;
  }
  return FileReplacer::writeFile(path, out.str());
}
