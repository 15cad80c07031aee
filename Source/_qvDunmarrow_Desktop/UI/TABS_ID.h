#pragma once

// The tab shown first: 0 the hidden first tab, 1 Settings, 2 User Guide, 3 About.
using TABS_ID = int;
