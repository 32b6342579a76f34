#include "PropertiesSet.hpp"

#include "DefProps.hpp"
#include "FileReplacer.hpp"
#include "OSystem.hpp"
#include "RegularFile.hpp"
#include "Settings.hpp"

#include <algorithm>
#include <cstring>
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
  if(!RegularFile::read(path, bytes, kMaxUserFileSize, false))
    return;
  std::istringstream in(bytes);
  while(in.good())
  {
    Properties properties;
    // A record that runs into the end of the file without its terminator is dropped;
    // one whose terminator is the file's last line, without a newline, is kept.
    if(properties.readRecord(in))
      insertRecord(properties, save);
  }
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
                                               bool save)
{
  if(!node)
  {
    ++mySize;
    return new TreeNode{ new Properties(properties), nullptr, nullptr, save, 1 };
  }
  const string& md5 = properties.get(Properties::Cartridge_MD5);
  const string& key = node->props->get(Properties::Cartridge_MD5);
  if(md5 == key)
  {
    *node->props = properties;
    node->save = save;
    return node;
  }
  if(md5 < key)
    node->left = insert(node->left, properties, save);
  else
    node->right = insert(node->right, properties, save);
  return rebalance(node);
}

void PropertiesSet::insertRecord(const Properties& properties, bool save)
{
  myRoot = insert(myRoot, properties, save);
}

bool PropertiesSet::findUserRecord(const string& md5, Properties* properties, bool* save) const
{
  const TreeNode* node = myRoot;
  while(node)
  {
    const string& key = node->props->get(Properties::Cartridge_MD5);
    if(md5 == key)
    {
      if(properties) *properties = *node->props;
      if(save) *save = node->save;
      return true;
    }
    node = (md5 < key) ? node->left : node->right;
  }
  return false;
}

bool PropertiesSet::findBuiltIn(const string& md5, Properties& properties)
{
  int i = 0;
  while(i < kDefPropsRows)
  {
    const char* rowMd5 = DefProps[i][Properties::Cartridge_MD5];
    int c = std::strncmp(md5.c_str(), rowMd5 ? rowMd5 : "", 32);
    if(c == 0)
    {
      for(int key = 0; key < kDefPropsFields; ++key)
      {
        const char* field = DefProps[i][key];
        if(field && *field)
          properties.assign(key, field);
      }
      return true;
    }
    i = (c < 0) ? 2 * i + 1 : 2 * i + 2;
  }
  return false;
}

void PropertiesSet::findByMd5(const string& md5, Properties& properties) const
{
  properties.resetToDefaults();
  findUserRecord(md5, &properties);
  findBuiltIn(md5, properties);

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
