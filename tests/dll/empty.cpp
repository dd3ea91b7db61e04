// The baseline DLL: nothing of its own, linked like Tamrel.mp, so that what remains of load-time
// entries (constructors, TLS callbacks, DllMain) is the C runtime's.
int tamrel_baseline() { return 0; }
