// replaced as the security core grows
