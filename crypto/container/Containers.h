#pragma once
// The encryption subsystem's containers: the method table, the buffer record
// and the encrypted file container, with their one exception type.

#include "crypto/container/BufferContainer.h"
#include "crypto/container/CompressionMethod.h"
#include "crypto/container/ContainerError.h"
#include "crypto/container/FileContainer.h"
