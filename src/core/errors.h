#pragma once
// The error family of the system. what() is the text the teacher sees, unchanged.
#include <stdexcept>
#include <string>

namespace lumora {

class LumoraError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ValueError : public LumoraError {
public:
    using LumoraError::LumoraError;
};

class TypeError : public LumoraError {
public:
    using LumoraError::LumoraError;
};

class IndexError : public LumoraError {
public:
    using LumoraError::LumoraError;
};

class KeyError : public LumoraError {
public:
    using LumoraError::LumoraError;
};

// An operating-system failure whose text is a whole sentence of ours, not the system's code text.
class OSError : public LumoraError {
public:
    using LumoraError::LumoraError;
};

// A lesson file that cannot safely be opened or saved.
class LessonFileError : public LumoraError {
public:
    using LumoraError::LumoraError;
};

}  // namespace lumora
