// The command bridge's page-side part. Placeholder until the bridge lands.
