#ifndef RUNNER_RESOURCES_RESOURCE_H_
#define RUNNER_RESOURCES_RESOURCE_H_

// Errors: none; resource ids only.

// Ids of the executable's resources; shared by the resource script and the code.
#define IDI_APP_ICON 101

#endif  // RUNNER_RESOURCES_RESOURCE_H_
