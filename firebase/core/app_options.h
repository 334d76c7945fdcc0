#ifndef FIREBASE_CORE_APP_OPTIONS_H_
#define FIREBASE_CORE_APP_OPTIONS_H_

// Errors: nothing here throws for a reportable condition: failures return null, false or empty
// text and write a log line; internal checks log at the Assert level.

#include <string>

namespace firebase {

// The identifiers and endpoints of one Firebase project and app: eight texts, empty by
// default. A plain value, copied whole wherever it is passed. Setters take NUL-terminated
// text; a null pointer counts as empty text.
class AppOptions {
 public:
  const char* package_name() const { return package_name_.c_str(); }
  void set_package_name(const char* value) { package_name_ = value != nullptr ? value : ""; }
  const char* api_key() const { return api_key_.c_str(); }
  void set_api_key(const char* value) { api_key_ = value != nullptr ? value : ""; }
  const char* app_id() const { return app_id_.c_str(); }
  void set_app_id(const char* value) { app_id_ = value != nullptr ? value : ""; }
  const char* database_url() const { return database_url_.c_str(); }
  void set_database_url(const char* value) { database_url_ = value != nullptr ? value : ""; }
  const char* tracking_id() const { return tracking_id_.c_str(); }
  void set_tracking_id(const char* value) { tracking_id_ = value != nullptr ? value : ""; }
  const char* messaging_sender_id() const { return messaging_sender_id_.c_str(); }
  void set_messaging_sender_id(const char* value) {
    messaging_sender_id_ = value != nullptr ? value : "";
  }
  const char* storage_bucket() const { return storage_bucket_.c_str(); }
  void set_storage_bucket(const char* value) { storage_bucket_ = value != nullptr ? value : ""; }
  const char* project_id() const { return project_id_.c_str(); }
  void set_project_id(const char* value) { project_id_ = value != nullptr ? value : ""; }

  bool operator==(const AppOptions& other) const;
  bool operator!=(const AppOptions& other) const { return !(*this == other); }

 private:
  std::string package_name_;
  std::string api_key_;
  std::string app_id_;
  std::string database_url_;
  std::string tracking_id_;
  std::string messaging_sender_id_;
  std::string storage_bucket_;
  std::string project_id_;
};

}  // namespace firebase

#endif  // FIREBASE_CORE_APP_OPTIONS_H_
