#ifndef FIREBASE_CORE_LOGGER_H_
#define FIREBASE_CORE_LOGGER_H_

// Errors: nothing here throws for a reportable condition: failures return null, false or empty
// text and write a log line; internal checks log at the Assert level.

#include <cstdarg>

#include "firebase/core/log.h"

namespace firebase {

// A log target with its own minimum level, for components that log through an object (one
// `Logger` per app). Every entry point drops messages below `GetMinLevel` before `WriteV`.
class LoggerBase {
 public:
  virtual ~LoggerBase();
  virtual void SetMinLevel(LogLevel level) = 0;
  virtual LogLevel GetMinLevel() const = 0;
  // Emits one message that has passed this logger's filter.
  virtual void WriteV(LogLevel level, const char* format, va_list args) const = 0;

  void LogDebug(const char* format, ...) const FIREBASE_PRINTF_FORMAT(2, 3);
  void LogInfo(const char* format, ...) const FIREBASE_PRINTF_FORMAT(2, 3);
  void LogWarning(const char* format, ...) const FIREBASE_PRINTF_FORMAT(2, 3);
  void LogError(const char* format, ...) const FIREBASE_PRINTF_FORMAT(2, 3);
  void LogAssert(const char* format, ...) const FIREBASE_PRINTF_FORMAT(2, 3);
  void LogAt(LogLevel level, const char* format, ...) const FIREBASE_PRINTF_FORMAT(3, 4);
  void LogAtV(LogLevel level, const char* format, va_list args) const;
};

// The process-wide log as a `LoggerBase`: its level is the process-wide minimum level and it
// writes through the process-wide `LogAtV`. One static instance, the parent of every `Logger`.
class SystemLogger : public LoggerBase {
 public:
  void SetMinLevel(LogLevel level) override;
  LogLevel GetMinLevel() const override;
  void WriteV(LogLevel level, const char* format, va_list args) const override;

  static SystemLogger& GetInstance();
};

// A logger with its own level (Verbose at start) in front of a parent: a message passes its
// own filter, then the parent's. Owned by its component; the parent must outlive it.
class Logger : public LoggerBase {
 public:
  explicit Logger(const LoggerBase* parent) : parent_(parent) {}

  void SetMinLevel(LogLevel level) override { min_level_ = level; }
  LogLevel GetMinLevel() const override { return min_level_; }
  void WriteV(LogLevel level, const char* format, va_list args) const override;

 private:
  const LoggerBase* parent_;
  LogLevel min_level_ = kLogLevelVerbose;
};

}  // namespace firebase

#endif  // FIREBASE_CORE_LOGGER_H_
