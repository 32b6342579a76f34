/*
 * Keeps game property records by cartridge MD5 in an unbalanced binary search tree and looks them
 * up there and in a compiled-in table. readFile() fills the tree through insertRecord(), and
 * writeFile() puts back, in MD5 order, the records flagged for saving. The tree owns its nodes and
 * their Properties.
 */
#include "PropertiesSet.hpp"

#include "DefProps.hpp"
#include "OSystem.hpp"
#include "Settings.hpp"

#include <cstring>
#include <fstream>
#include <vector>

PropertiesSet::PropertiesSet(OSystem* osystem)
  : myOSystem(osystem),
    myRoot(nullptr),
    mySize(0)
{
}

PropertiesSet::~PropertiesSet()
{
  // Iterative: a sorted user file degrades the tree to a list.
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
  std::ifstream in(path.c_str());
  if(!in)
    return;
  // Reading goes on until the stream stops being good, so the file needs no record count.
  while(in.good())
  {
    Properties properties;
    properties.readRecord(in);
    // A record that runs into the end of the file without its terminator is dropped.
    if(in.good())
      insertRecord(properties, save);
  }
}

// Walks with a pointer to the link itself, so an empty tree and an empty child are filled by the
// same assignment. A duplicate MD5 overwrites the record and its save flag, and mySize stays as it
// was.
void PropertiesSet::insertRecord(const Properties& properties, bool save)
{
  const string& md5 = properties.get(Properties::Cartridge_MD5);
  TreeNode** link = &myRoot;
  while(*link)
  {
    const string& key = (*link)->props->get(Properties::Cartridge_MD5);
    if(md5 == key)
    {
      *(*link)->props = properties;
      (*link)->save = save;
      return;
    }
    link = (md5 < key) ? &(*link)->left : &(*link)->right;
  }
  *link = new TreeNode{ new Properties(properties), nullptr, nullptr, save };
  ++mySize;
}

bool PropertiesSet::findUserRecord(const string& md5, Properties* properties, bool* save) const
{
  const TreeNode* node = myRoot;
  while(node)
  {
    const string& key = node->props->get(Properties::Cartridge_MD5);
    if(md5 == key)
    {
      // Both outputs are optional; a null pointer skips that copy.
      if(properties) *properties = *node->props;
      if(save) *save = node->save;
      return true;
    }
    node = (md5 < key) ? node->left : node->right;
  }
  return false;
}

// The table is a search tree laid out by index, with the children of row i at 2i+1 and 2i+2: from
// row 0 a smaller MD5 goes to row 1, a larger one to row 2. Passing the last row means no match.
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
        // Empty fields are skipped, so what the caller already holds there survives.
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
  std::ofstream out(path.c_str(), std::ios::out | std::ios::trunc);
  if(!out)
    return false;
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
  // Flushing first lets a late write error show in the result.
  out.flush();
  return bool(out);
}
