// Shared pieces of the interface library.
