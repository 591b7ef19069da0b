// The host page's script. Placeholder until the theme script lands.
const DASHBOARD_ORIGIN = "@MIRVOLT_DASHBOARD_ORIGIN@";
