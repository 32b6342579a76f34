/*
 * Elements live in one heap block that is replaced by a larger one when an append no longer fits.
 * The block comes from new T[], so T needs a default constructor and assignment, and the slots
 * from _size up to _capacity hold constructed but unused elements. Growing and clearing give up
 * the old block, after which earlier pointers, references and iterators into it are invalid.
 */
#ifndef ARRAY_HPP
#define ARRAY_HPP

#include "bspf.hpp"

namespace Common {

// Growable array keeping its elements in insertion order. A bad index is a
// programming error and stops the program.
template <class T>
class Array
{
  public:
    typedef T value_type;

    Array() = default;

    Array(const Array& other)
    {
      // Room is made for the elements only, not for the spare slots of the source; an empty source
      // allocates nothing.
      reserve(other._size);
      for(int i = 0; i < other._size; ++i)
        _data[i] = other._data[i];
      _size = other._size;
    }

    Array& operator=(const Array& other)
    {
      if(this != &other)
      {
        // The copy is made before anything changes here, so a failed allocation leaves this array
        // intact. After the swap the old block belongs to copy, whose destructor frees it.
        Array copy(other);
        swap(copy);
      }
      return *this;
    }

    ~Array() { delete[] _data; }

    void push_back(const T& element)
    {
      ensureCapacity(_size + 1);
      _data[_size++] = element;
    }

    void push_back(const Array& array)
    {
      ensureCapacity(_size + array._size);
      for(int i = 0; i < array._size; ++i)
        _data[_size++] = array._data[i];
    }

    // Removes the element at idx, keeping the order of the others.
    void remove_at(int idx)
    {
      checkIndex(idx);
      for(int i = idx; i + 1 < _size; ++i)
        _data[i] = _data[i + 1];
      --_size;
      // The vacated slot gets a fresh value, so it does not hold on to resources of the removed
      // tail.
      _data[_size] = T();
    }

    T& operator[](int idx)
    {
      checkIndex(idx);
      return _data[idx];
    }

    const T& operator[](int idx) const
    {
      checkIndex(idx);
      return _data[idx];
    }

    T& front() { return (*this)[0]; }
    // On an empty array the index is -1, which fails the check.
    T& back() { return (*this)[_size - 1]; }

    int size() const { return _size; }
    int capacity() const { return _capacity; }
    bool isEmpty() const { return _size == 0; }

    void clear()
    {
      // The block itself is released, so the next single append allocates again: 1 + 128 = 129
      // slots.
      delete[] _data;
      _data = nullptr;
      _size = _capacity = 0;
    }

    T* begin() { return _data; }
    T* end() { return _data + _size; }
    const T* begin() const { return _data; }
    const T* end() const { return _data + _size; }

    void swap(Array& other)
    {
      T* d = _data; _data = other._data; other._data = d;
      int s = _size; _size = other._size; other._size = s;
      int c = _capacity; _capacity = other._capacity; other._capacity = c;
    }

  private:
    void checkIndex(int idx) const
    {
      VCS_ASSERT_TEXT(idx >= 0 && idx < _size, "idx >= 0 && idx < _size");
    }

    // A full array grows to the needed size plus 128 slots, so appends rarely copy.
    void ensureCapacity(int needed)
    {
      if(needed <= _capacity)
        return;
      reserve(needed + 128);
    }

    void reserve(int capacity)
    {
      if(capacity <= _capacity)
        return;
      T* data = new T[capacity];
      for(int i = 0; i < _size; ++i)
        data[i] = _data[i];
      delete[] _data;
      _data = data;
      _capacity = capacity;
    }

    T* _data = nullptr;
    int _size = 0;
    int _capacity = 0;
};

}  // namespace Common

#endif
