/*
 * Two option sets are equal when all eight texts match exactly; a field added to the class must be
 * compared here too.
 */
#include "firebase/core/app_options.h"

namespace firebase {

bool AppOptions::operator==(const AppOptions& other) const {
  return package_name_ == other.package_name_ && api_key_ == other.api_key_ &&
         app_id_ == other.app_id_ && database_url_ == other.database_url_ &&
         tracking_id_ == other.tracking_id_ && messaging_sender_id_ == other.messaging_sender_id_ &&
         storage_bucket_ == other.storage_bucket_ && project_id_ == other.project_id_;
}

}  // namespace firebase
