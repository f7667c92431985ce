// placeholder until its windows land
