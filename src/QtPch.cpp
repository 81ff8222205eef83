// Carries the precompiled Qt headers shared by the window modules; it holds
// no code of its own.
