# Writes the service names of LIST (one a line, slot order) as a C++ table to OUT.
file(STRINGS ${LIST} names)
set(body "")
foreach(name ${names})
    string(STRIP "${name}" name)
    if(name)
        string(APPEND body "    \"${name}\",\n")
    endif()
endforeach()
file(WRITE ${OUT}.tmp
     "// Generated from runtime/services.list.\n"
     "#include \"modimage/services.h\"\n\n"
     "namespace modimage {\n\n"
     "const std::vector<std::string>& services() {\n"
     "    static const std::vector<std::string> names = {\n${body}    };\n"
     "    return names;\n}\n\n} // namespace modimage\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
