#pragma once
namespace tavindo::test {
void isolate_user_folders();
void prepare_application();
}
