#pragma once

#include <QString>

class DemoAppliance;

// Enters the demo appliance's sites into a site database the way adding a site does, so that a
// first check can run at once. Sites whose address is already listed are left alone. In an
// Admin installation whose login is not set yet, the demo login becomes the login.
// Returns the number of sites added; throws EngineError when the database refuses.
int addDemoSites(const DemoAppliance& appliance, const QString& databaseFile);
