// replaced as the persian core grows
