#pragma once

// The school's students or teachers, with an index of the key no two of
// them may share, so a create answers "has already been taken" at the same
// cost whether the school holds twenty people or ten thousand.

#include "model/billing.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ovk::dev {

// What no two students of one school share: the admission number.
inline std::string admissionKey(int schoolId, const std::string& admissionNumber) {
  return std::to_string(schoolId) + ":" + admissionNumber;
}
inline std::string uniqueKey(const DemoSchoolStudent& s) {
  return admissionKey(s.schoolId, s.admissionNumber);
}
// What no two teachers share, whatever their schools: the e-mail.
inline std::string uniqueKey(const DemoTeacher& t) { return t.email; }

// People in the order they were added. Every change goes through this
// class, which keeps the index in step with the list: a key is taken while
// at least one person holds it (a roll given twice the same key frees it
// only when both have gone).
template <typename Person>
class PeopleRoll {
 public:
  using value_type = Person;
  using const_iterator = typename std::vector<Person>::const_iterator;

  const_iterator begin() const { return _people.begin(); }
  const_iterator end() const { return _people.end(); }
  std::size_t size() const { return _people.size(); }
  bool empty() const { return _people.empty(); }

  [[nodiscard]] bool taken(const std::string& key) const { return _holders.contains(key); }

  void add(Person person) {
    ++_holders[uniqueKey(person)];
    _people.push_back(std::move(person));
  }

  // Applies `change` to the first person `which` picks; the index follows
  // when the change gives that person another key. False when none matches.
  template <typename Which, typename Change>
  bool editFirst(Which which, Change change) {
    const auto it = std::find_if(_people.begin(), _people.end(), which);
    if (it == _people.end()) return false;
    std::string before = uniqueKey(*it);
    change(*it);
    if (std::string after = uniqueKey(*it); after != before) {
      release(before);
      ++_holders[std::move(after)];
    }
    return true;
  }

  // Removes the first person `which` picks; false when none matches.
  template <typename Which>
  bool eraseFirst(Which which) {
    const auto it = std::find_if(_people.begin(), _people.end(), which);
    if (it == _people.end()) return false;
    release(uniqueKey(*it));
    _people.erase(it);
    return true;
  }

  // Removes everyone `which` picks.
  template <typename Which>
  void eraseIf(Which which) {
    std::erase_if(_people, [&](const Person& p) {
      if (!which(p)) return false;
      release(uniqueKey(p));
      return true;
    });
  }

 private:
  void release(const std::string& key) {
    const auto it = _holders.find(key);
    if (it != _holders.end() && --it->second == 0) _holders.erase(it);
  }

  std::vector<Person> _people;
  std::unordered_map<std::string, int> _holders;  // key -> how many people hold it
};

}  // namespace ovk::dev
