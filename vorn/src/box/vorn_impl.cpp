/*
 * Keeps the registry of boxes by their checked lower-case names and runs the asynchronous opening
 * of new ones. openBoxCore() answers at once from _openBoxes, joins an open already in
 * _pendingOpens, or posts finishOpen() to the executor, if need be after an unfinished close of
 * the same name in _closing. finishOpen() turns a pending name into an open box, or drops it on
 * failure, before it settles the promise. flush() waits on closing and open boxes alike.
 */
#include "backend/compaction.h"
#include "backend/storage_backend_vm.h"
#include "object/vorn_list.h"

#include <vorn/box_file_error.h>
#include <vorn/vorn_impl.h>

#include <cxxabi.h>

#include <cstdlib>

namespace vorn {

std::string shortTypeName(const std::type_info& type) {
  int status = 0;
  char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = (status == 0 && raw) ? raw : type.name();
  // The demangler allocates with malloc, so its buffer goes back through free(), which accepts the
  // null of a failed call.
  std::free(raw);
  auto cut = name.rfind("::");
  return cut == std::string::npos ? name : name.substr(cut + 2);
}

VornImpl::VornImpl(std::shared_ptr<Executor> executor, std::shared_ptr<io::FileSystem> fs)
    : _executor(std::move(executor)), _fs(std::move(fs)), _backendManager(_fs, _executor) {}

VornImpl::~VornImpl() { *_alive = false; }

void VornImpl::init(std::string path) { _homeFolder = std::move(path); }

std::string VornImpl::checkedBoxName(const std::string& name) {
  std::string lower;
  lower.reserve(name.size());
  // Refusing a leading dot also rules out "." and "..", and the characters allowed below contain
  // no path separator.
  bool safe = !name.empty() && name.front() != '.';
  for (char c : name) {
    // Folds ASCII letters only, whatever the locale, so "Users" and "users" are the same box.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    safe = safe && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.');
    lower.push_back(c);
  }
  if (!safe) throw VornError("The box name \"" + name + "\" cannot be used as a file name.");
  return lower;
}

bool VornImpl::isBoxOpen(const std::string& name) const {
  try {
    return _openBoxes.count(checkedBoxName(name)) != 0;
  } catch (const VornError&) {
    return false;
  }
}

BoxPtr VornImpl::boxCore(const std::string& name, const BoxValueType& valueType) const {
  auto it = _openBoxes.find(checkedBoxName(name));
  if (it == _openBoxes.end()) throw VornError("Box not found. Did you forget to call Vorn.openBox()?");
  const auto& open = it->second->valueType();
  if (open.type != valueType.type) {
    throw VornError("The box \"" + it->first + "\" is already open and of type Box<" + open.name + ">.");
  }
  return it->second;
}

// Gives null both for a name that is not open and for one that cannot be a box name, and does not
// compare value types as boxCore() does.
BoxPtr VornImpl::getBoxWithoutCheckInternal(const std::string& name) const {
  try {
    auto it = _openBoxes.find(checkedBoxName(name));
    return it == _openBoxes.end() ? nullptr : it->second;
  } catch (const VornError&) {
    return nullptr;
  }
}

void VornImpl::unregisterBox(const std::string& name) {
  // The name is not folded here, so it must already be in the checked form that keys both maps.
  _openBoxes.erase(name);
  _pendingOpens.erase(name);
}

Future<BoxPtr> VornImpl::openBoxCore(const std::string& rawName, const BoxValueType& valueType,
                                     UndecodableRecords undecodable) {
  std::string name;
  try {
    name = checkedBoxName(rawName);
    // A box open with another value type makes boxCore() throw, which the catch below turns into a
    // failed future.
    if (_openBoxes.count(name)) return Future<BoxPtr>::ready(boxCore(name, valueType));
  } catch (...) {
    return Future<BoxPtr>::failed(std::current_exception());
  }
  auto pending = _pendingOpens.find(name);
  if (pending != _pendingOpens.end()) {
    // Share the open under way; its failure is this caller's too.
    Promise<BoxPtr> promise;
    auto shared = pending->second;
    // The first caller's choice for undecodable records holds for everyone who joins, but each
    // joiner has its own value type checked against the opened box.
    shared.onComplete([this, shared, promise, name, valueType]() mutable {
      try {
        shared.get();
        promise.setValue(boxCore(name, valueType));
      } catch (...) {
        promise.setError(std::current_exception());
      }
    });
    return promise.future();
  }
  Promise<BoxPtr> promise;
  // Entered before the task is posted, so a second open of the same name joins this one instead of
  // opening the file again.
  _pendingOpens.emplace(name, promise.future());
  auto start = [this, alive = std::weak_ptr<bool>(_alive), name, valueType, undecodable, promise]() mutable {
    _executor->post([this, alive, name, valueType, undecodable, promise]() mutable {
      // Once _alive has gone with this object, the task must not touch any member.
      if (alive.expired()) return;
      finishOpen(name, valueType, undecodable, std::move(promise));
    });
  };
  // The old box still holds the file's lock until its close has run.
  auto closing = _closing.find(name);
  if (closing != _closing.end() && !closing->second.isReady()) {
    closing->second.onComplete(std::move(start));
  } else {
    start();
  }
  return promise.future();
}

void VornImpl::finishOpen(const std::string& name, const BoxValueType& valueType,
                          UndecodableRecords undecodable, Promise<BoxPtr> promise) {
  BoxPtr box;
  try {
    auto backend = _backendManager.open(name, _homeFolder);
    box = std::make_shared<BoxBase>(name, valueType, *this, backend, defaultCompactionStrategy);
    try {
      box->initialize();
    } catch (const UndecodableBoxError&) {
      // Only SetAside gets a second load, and only one: an error from that load goes to the outer
      // catch.
      if (undecodable != UndecodableRecords::SetAside) throw;
      // The failed load's keystore goes with its box; the backend keeps the lock.
      backend->setAsideUndecodable(this);
      box = std::make_shared<BoxBase>(name, valueType, *this, backend, defaultCompactionStrategy);
      box->initialize();
    }
    // The maps are updated before the promise is settled, because joined opens then call
    // boxCore(), which looks in _openBoxes.
    _openBoxes[name] = box;
    _pendingOpens.erase(name);
    promise.setValue(box);
  } catch (...) {
    auto error = std::current_exception();
    // The box is still null when the backend itself could not be opened.
    if (box) box->close().ignore();
    _pendingOpens.erase(name);
    promise.setError(error);
  }
}

Future<void> VornImpl::flush() {
  std::vector<Future<void>> all;
  for (const auto& [name, closed] : _closing) all.push_back(closed);
  for (const auto& [name, box] : _openBoxes) all.push_back(box->flush());
  Promise<void> promise;
  // Counts down as the futures complete, failed ones included, so the result reports completion
  // and not the errors of single boxes.
  auto remaining = std::make_shared<std::size_t>(all.size());
  // With nothing to wait for, no callback would run to settle the promise.
  if (all.empty()) promise.setValue();
  for (const auto& future : all) {
    future.onComplete([remaining, promise]() mutable {
      if (--*remaining == 0) promise.setValue();
    });
  }
  return promise.future();
}

void VornImpl::flushNow() {
  auto flushed = flush();
  _executor->drainUntil([&] { return flushed.isReady(); });
}

void VornImpl::trackClosing(const std::string& name, Future<void> closed) {
  // Finished closes are dropped on this occasion, so the map does not grow with every box ever
  // closed.
  std::erase_if(_closing, [](const auto& entry) { return entry.second.isReady(); });
  _closing[name] = std::move(closed);
}

VornListPtr VornImpl::createVornList(std::string boxName, std::vector<Key> keys) const {
  // The list keeps the pointer to find its box later, as the keys are looked up only on first use.
  return std::make_shared<VornListImpl>(std::move(boxName), std::move(keys), const_cast<VornImpl*>(this));
}

}  // namespace vorn
