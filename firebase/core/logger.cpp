/*
 * The logging methods funnel into LoggerBase::LogAtV, which filters by level and passes the rest
 * to the virtual WriteV.
 */
#include "firebase/core/logger.h"

#include "base/no_destructor.h"
#include "firebase/core/log_internal.h"

namespace firebase {

LoggerBase::~LoggerBase() = default;

void LoggerBase::LogAtV(LogLevel level, const char* format, va_list args) const {
  if (level >= GetMinLevel()) WriteV(level, format, args);
}

void LoggerBase::LogAt(LogLevel level, const char* format, ...) const {
  va_list args;
  va_start(args, format);
  LogAtV(level, format, args);
  va_end(args);
}

FIREBASE_DEFINE_LEVEL_FUNCTIONS(LoggerBase::, const)

void SystemLogger::SetMinLevel(LogLevel level) { SetMinLogLevel(level); }

LogLevel SystemLogger::GetMinLevel() const { return GetMinLogLevel(); }

void SystemLogger::WriteV(LogLevel level, const char* format, va_list args) const {
  // The qualifier selects the free function; plain LogAtV would name the member, which calls
  // WriteV again without end.
  firebase::LogAtV(level, format, args);
}

SystemLogger& SystemLogger::GetInstance() {
  static base::NoDestructor<SystemLogger> instance;
  return *instance;
}

void Logger::WriteV(LogLevel level, const char* format, va_list args) const {
  // Calls the parent's LogAtV, not its WriteV, so that the parent's filter applies too.
  parent_->LogAtV(level, format, args);
}

}  // namespace firebase
