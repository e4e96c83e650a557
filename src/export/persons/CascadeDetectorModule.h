#pragma once

namespace pelko {

class PersonDetector;

// The entry of libpelko_persons.so, the module that holds OpenCV's cascade detector. OpenCV
// brings a dozen libraries with it (BLAS and LAPACK among them, which start a thread per core
// when loaded); the program opens the module when a render first follows a speaker, not at
// launch. The detector is made from the cascade file's UTF-8 path; null when it cannot be read.
using CreateCascadeDetector = PersonDetector *(const char *cascadeFile);
inline constexpr const char *createCascadeDetectorSymbol = "pelkoCreateCascadeDetector";

} // namespace pelko
