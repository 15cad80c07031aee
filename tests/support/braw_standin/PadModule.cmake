# Pads MODULE with zero bytes to exactly SIZE bytes; a larger module fails the build.
file(SIZE "${MODULE}" size)
if(size GREATER SIZE)
    message(FATAL_ERROR "${MODULE} is ${size} bytes, more than the ${SIZE} it must be padded to")
endif()
execute_process(COMMAND truncate -s ${SIZE} "${MODULE}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not pad ${MODULE}")
endif()
