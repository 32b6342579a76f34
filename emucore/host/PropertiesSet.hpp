#ifndef PROPERTIESSET_HPP
#define PROPERTIESSET_HPP

#include "bspf.hpp"
#include "Properties.hpp"

class OSystem;

// The game database: user records (read from a user file at start-up, plus the records
// the ROM loader adds for unknown games) in a binary search tree keyed by MD5 (byte-wise
// order), over the built-in tables compiled into the program (data/DefProps): one keyed
// by MD5, one of images a catalogue knows only by SHA-1. The tree is kept
// height-balanced (AVL), so a user file in sorted order still gives lookups and inserts
// of logarithmic cost.
//
// A game's record, lowest first: the defaults, the SHA-1 row, the MD5 row, then every
// value the user record states (a person's choice wins over the tables). Detection of
// what is left unsaid (type, TV format, controllers) happens later and only where no
// source said anything.
class PropertiesSet
{
  public:
    // The host-system object gives the settings ("tiadefaults"); it may be null, which
    // reads as "tiadefaults" false.
    explicit PropertiesSet(OSystem* osystem);
    ~PropertiesSet();
    PropertiesSet(const PropertiesSet&) = delete;
    PropertiesSet& operator=(const PropertiesSet&) = delete;

    // Inserts every complete record of a user database file (the last one also when
    // its terminator line has no final newline); a file that cannot be opened, or is
    // not a regular file, adds nothing, silently. Lines the reader steps over (no
    // "key" "value" pair, an unknown key, a last record without its end line) are
    // reported as "WARNING: <path>: line N: ..." lines on the error stream.
    void readFile(const string& path, bool save);
    void load(const string& path, bool save) { readFile(path, save); }

    // Inserts a copy keyed by its "Cartridge.MD5"; a record with the same MD5 is
    // replaced and takes the new save flag. `stated` has a bit (1 << key) per value the
    // record states; by default those that differ from the defaults.
    void insertRecord(const Properties& properties, bool save);
    void insertRecord(const Properties& properties, bool save, uInt32 stated);

    // The record for a game (see above), then the "tiadefaults" window if that is set.
    // An empty sha1 skips the SHA-1 table.
    void find(const string& md5, const string& sha1, Properties& properties) const;
    void findByMd5(const string& md5, Properties& properties) const
    {
      find(md5, "", properties);
    }

    // The user record alone (no built-in row); false when there is none. `stated`
    // gets the record's stated keys.
    bool findUserRecord(const string& md5, Properties* properties = nullptr,
                        bool* save = nullptr, uInt32* stated = nullptr) const;
    // Fills the non-empty fields of the built-in rows (SHA-1 row, then MD5 row) into
    // properties; false when neither table has a row for the game.
    static bool findBuiltIn(const string& md5, Properties& properties);
    static bool findBuiltIn(const string& md5, const string& sha1, Properties& properties);
    static bool findBuiltInSha1(const string& sha1, Properties& properties);

    // Writes the user records whose save flag is set, in MD5 order, in the user file
    // format; false when the file cannot be written.
    bool writeFile(const string& path) const;

    uInt32 size() const { return mySize; }
    // Levels of the record tree (0 when empty).
    uInt32 height() const { return heightOf(myRoot); }

  private:
    struct TreeNode
    {
      Properties* props;
      TreeNode* left;
      TreeNode* right;
      bool save;
      uInt32 stated;   // bit (1 << key) for each value the record states
      uInt32 height;   // levels of the subtree rooted here
    };

    static uInt32 heightOf(const TreeNode* node) { return node ? node->height : 0; }
    static void update(TreeNode* node);
    static TreeNode* rotateLeft(TreeNode* node);
    static TreeNode* rotateRight(TreeNode* node);
    static TreeNode* rebalance(TreeNode* node);
    TreeNode* insert(TreeNode* node, const Properties& properties, bool save, uInt32 stated);

    OSystem* myOSystem;
    TreeNode* myRoot;
    uInt32 mySize;
};

#endif
