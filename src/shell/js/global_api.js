// The shell's global API. Placeholder until the bridge lands.
