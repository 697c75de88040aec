#pragma once

#include "core/models/lookups/lookups.h"
#include "core/services/lookups_service.h"
#include "core/shared/helpers/continue_with.h"

#include <QObject>

#include <memory>
#include <optional>
#include <vector>

namespace ovk {

// The catalogue walk both purchase choosers share: education track,
// certification, and programme (or, for a certification organised by class
// level, the level that fixes the programme; levels and programmes are then
// loaded at once). A pick empties the choices and lists of every step after
// it, the owner's own steps included, and an answer is applied only while the
// load it was asked for is still its step's current one. The owner adds the
// steps below the programme through the hooks and decides whether failures
// are heard.
class ProgramSteps : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ProgramSteps)

 public:
  // The certifications whose programmes are chosen by level.
  static bool usesLevelPicker(const std::optional<Certification>& certification);
  bool usesLevelPicker() const { return usesLevelPicker(_certification); }

  void loadTracks();
  void selectTrack(const EducationTrack& track);
  void selectCertification(const Certification& certification);
  void selectLevel(const ProgramLevel& level);
  void selectProgram(const ProgramOption& program);

  const std::vector<EducationTrack>& tracks() const { return _tracks; }
  const std::vector<Certification>& certifications() const { return _certifications; }
  const std::vector<ProgramOption>& programs() const { return _programs; }
  const std::vector<ProgramLevel>& levels() const { return _levels; }
  const std::optional<EducationTrack>& track() const { return _track; }
  const std::optional<Certification>& certification() const { return _certification; }
  const std::optional<ProgramLevel>& level() const { return _level; }
  const std::optional<ProgramOption>& program() const { return _program; }

  bool loadingTracks() const { return _loadingTracks; }
  bool loadingCertifications() const { return _loadingCertifications; }
  bool loadingPrograms() const { return _loadingPrograms; }
  bool loadingLevels() const { return _loadingLevels; }

 Q_SIGNALS:
  void changed();

 protected:
  // One step's loads: a new load or a drop makes every earlier one stale.
  class StepLoad {
   public:
    [[nodiscard]] quint64 begin() { return ++_current; }
    void drop() { ++_current; }
    bool current(quint64 load) const { return _current == load; }

   private:
    quint64 _current = 0;
  };

  // The walk's own steps, top to bottom.
  enum Step { Tracks, Certifications, Programs };

  explicit ProgramSteps(QObject* parent);

  // Drops the owner's steps below the programme: their loads, lists and choices.
  virtual void dropBelowProgram() = 0;
  // A programme was chosen (`level()` tells whether through a level).
  virtual void programChosen(const ProgramOption& program) = 0;
  // A level whose programme was not fetched was chosen: nothing to buy.
  virtual void levelWithoutProgram() = 0;
  // A load failed; its list stays empty.
  virtual void loadFailed(const ErrorModel& error) { (void)error; }

  // Drops `step` and every step below it: loads, lists and choices.
  void dropFrom(Step step);
  LookupsService& lookups() const { return *_lookups; }

  // Applies a list answer while `load` is the step's current one.
  template <typename T>
  void fetchInto(StepLoad& step, quint64 load, QCoro::Task<ResultError<std::vector<T>>> task,
                 std::vector<T>& list, bool& loading) {
    // The references are members of this object, which the continuation outlives only as a null pointer.
    continueWith(this, std::move(task),
                 [&step, load, &list, &loading](ProgramSteps& self, const auto& result) {
                   if (!step.current(load)) return;
                   loading = false;
                   if (result.succeeded()) list = result.value();
                   Q_EMIT self.changed();
                   if (!result.succeeded()) self.loadFailed(result.error());
                 });
  }

 private:
  std::shared_ptr<LookupsService> _lookups;
  StepLoad _trackLoads;
  StepLoad _certificationLoads;
  StepLoad _programLoads;

  std::vector<EducationTrack> _tracks;
  std::vector<Certification> _certifications;
  std::vector<ProgramOption> _programs;
  std::vector<ProgramLevel> _levels;
  std::optional<EducationTrack> _track;
  std::optional<Certification> _certification;
  std::optional<ProgramLevel> _level;
  std::optional<ProgramOption> _program;
  bool _loadingTracks = false;
  bool _loadingCertifications = false;
  bool _loadingPrograms = false;
  bool _loadingLevels = false;
};

}  // namespace ovk
