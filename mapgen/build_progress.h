// Progress reports through the caller's BuildProgress block; nothing when the
// block (or one of its functions) is null.
#pragma once
#include "mapgen/builder_records.h"

class ProgressReporter {
 public:
  explicit ProgressReporter(BuildProgress* progress) : m_progress(progress) {}

  void title(const char* text) const {
    if (m_progress && m_progress->title) m_progress->title(text);
  }
  void stage(const char* text) const {
    if (m_progress && m_progress->stage) m_progress->stage(text);
  }
  void sub_stage(const char* text) const {
    if (m_progress && m_progress->sub_stage) m_progress->sub_stage(text);
  }
  void percent(int per_mille) const {
    if (m_progress && m_progress->percent) m_progress->percent(per_mille);
  }

 private:
  BuildProgress* m_progress;
};
